import '../styles/base.css';
import { hote } from '../commun/hote';
import { monterPage } from '../commun/monter';
import { PageVignettes } from '../vignettes/PageVignettes';

// Where nothing composes the screen the window cannot be see-through: the
// page then paints its own opaque background.
if (hote()?.opaque === true) document.documentElement.classList.add('opaque');

monterPage(<PageVignettes />);
