import '../styles/base.css';
import '../styles/annotation.css';
import { monterPage } from '../commun/monter';
import { Coquille } from '../ui/Coquille';

monterPage(<Coquille titre="Pixomare, capture" icone="screenshot_region" />);
