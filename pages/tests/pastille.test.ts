import { describe, expect, it } from 'vitest';
import { contenuMessage, etatEcran } from '../src/pastille/message';

describe('the pill message place', () => {
  it('holds one thing, by priority', () => {
    const cas: [Parameters<typeof contenuMessage>[0], ReturnType<typeof contenuMessage>][] = [
      [{ erreur: '', info: '', reste: null, contractee: false }, 'ecran'],
      [{ erreur: 'E', info: 'I', reste: null, contractee: false }, 'erreur'],
      [{ erreur: '', info: 'I', reste: null, contractee: false }, 'info'],
      [{ erreur: 'E', info: 'I', reste: 3, contractee: false }, 'decompte'],
      [{ erreur: 'E', info: 'I', reste: 0, contractee: true }, 'decompte'],
      [{ erreur: 'E', info: 'I', reste: null, contractee: true }, 'ecran'],
    ];
    for (const [etat, attendu] of cas) expect(contenuMessage(etat), JSON.stringify(etat)).toBe(attendu);
  });

  it('gives the whole-screen button its state, an error first', () => {
    expect(etatEcran('E', true, true)).toBe('erreur');
    expect(etatEcran('', true, true)).toBe('en-cours');
    expect(etatEcran('', false, true)).toBe('prise');
    expect(etatEcran('', false, false)).toBe('pret');
  });
});
