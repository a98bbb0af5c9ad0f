import '../styles/base.css';
import '../styles/annotation.css';
import '../styles/display.css';
import { monterPage } from '../commun/monter';
import { PagePrincipale } from '../principale/PagePrincipale';

monterPage(<PagePrincipale />);
