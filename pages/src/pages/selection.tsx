import '../styles/base.css';
import '../styles/annotation.css';
import { monterPage } from '../commun/monter';
import { PageSelection } from '../selection/PageSelection';

monterPage(<PageSelection />);
