import '../styles/base.css';
import { monterPage } from '../commun/monter';
import { Coquille } from '../ui/Coquille';

monterPage(<Coquille titre="Pixomare, enregistrement" icone="videocam" />);
