import { useCallback, useEffect, useRef, useState } from 'react';

/**
 * A text cleared `dureeMs` after it last changed. Setting the text it already holds changes
 * nothing, so the same text sent twice does not extend its time.
 */
export function useTexteExpirant(dureeMs: number): [string, (texte: string) => void] {
  const [texte, setTexte] = useState('');
  const actuel = useRef('');
  const minuteur = useRef<ReturnType<typeof setTimeout> | null>(null);

  const arreter = () => {
    if (minuteur.current !== null) clearTimeout(minuteur.current);
    minuteur.current = null;
  };

  const poser = useCallback(
    (nouveau: string) => {
      if (nouveau === actuel.current) return;
      arreter();
      actuel.current = nouveau;
      setTexte(nouveau);
      if (nouveau === '') return;
      minuteur.current = setTimeout(() => {
        minuteur.current = null;
        actuel.current = '';
        setTexte('');
      }, dureeMs);
    },
    [dureeMs],
  );

  useEffect(() => arreter, []);
  return [texte, poser];
}
