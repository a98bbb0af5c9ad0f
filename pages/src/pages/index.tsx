import '../styles/base.css';
import '../styles/annotation.css';
import '../styles/display.css';
import { monterPage } from '../commun/monter';
import { Coquille } from '../ui/Coquille';

monterPage(<Coquille titre="Pixomare" icone="photo_library" />);
