import '../styles/base.css';
import { monterPage } from '../commun/monter';
import { CoquilleSimple } from '../ui/CoquilleSimple';

monterPage(<CoquilleSimple titre="Pixomare, épingle" />);
