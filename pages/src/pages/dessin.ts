// The page's behaviour comes with its own issue; until then the module only marks that it ran.
document.documentElement.dataset.module = 'dessin';
