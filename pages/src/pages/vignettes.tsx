import '../styles/base.css';
import { monterPage } from '../commun/monter';
import { Coquille } from '../ui/Coquille';

monterPage(<Coquille titre="Pixomare, vignettes" icone="photo_library" />);
