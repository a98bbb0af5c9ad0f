import '../styles/base.css';
import { monterPage } from '../commun/monter';
import { PageEpingle } from '../epingle/PageEpingle';

if (document.getElementById('root') === null) throw new Error('Élément racine introuvable dans epingle.html.');

monterPage(<PageEpingle />);
