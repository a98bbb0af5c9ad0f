import { describe, expect, it } from 'vitest';
import { ancres, creerFileZoom, depasseSeuil, opaciteSuivante, sensMolette } from '../src/epingle/regles';

describe('the pin page rules', () => {
  it('turns the wheel and the opacity within their bounds', () => {
    expect(sensMolette(-3)).toBe(1);
    expect(sensMolette(3)).toBe(-1);
    expect(sensMolette(0)).toBe(-1);
    const cas: [number, 1 | -1, number][] = [
      [100, 1, 100],
      [100, -1, 90],
      [10, -1, 10],
      [20, -1, 10],
      [90, 1, 100],
    ];
    for (const [v, s, attendu] of cas) expect(opaciteSuivante(v, s), `${v} ${s}`).toBe(attendu);
  });

  it('drags only past 3 px and anchors as fractions', () => {
    expect(depasseSeuil({ x: 10, y: 10 }, 13, 10)).toBe(false);
    expect(depasseSeuil({ x: 10, y: 10 }, 14, 10)).toBe(true);
    expect(depasseSeuil({ x: 10, y: 10 }, 12, 12)).toBe(false);
    expect(depasseSeuil({ x: 10, y: 10 }, 13, 13)).toBe(true);
    expect(ancres(50, 30, 200, 120)).toEqual([0.25, 0.25]);
    expect(ancres(5, 5, 0, 0)).toEqual([0.5, 0.5]);
  });

  it('sends each zoom after the previous answer, from the zoom then in force', async () => {
    let zoom = 100;
    const envoyes: number[] = [];
    const attentes: ((v: number) => void)[] = [];
    const rejets: ((e: unknown) => void)[] = [];
    const demander = creerFileZoom(
      () => zoom,
      (p) => {
        envoyes.push(p);
        return new Promise<number>((res, rej) => {
          attentes.push(res);
          rejets.push(rej);
        });
      },
      (r) => {
        if (r.ok) zoom = r.pourcent;
      },
    );
    const plus = (z: number) => z + 10;
    void demander(plus, 0.5, 0.5);
    void demander(plus, 0.5, 0.5);
    const fin = demander(plus, 0.5, 0.5);
    await Promise.resolve();
    expect(envoyes).toEqual([110]);
    attentes[0]!(110);
    await new Promise((r) => setTimeout(r, 0));
    expect(envoyes).toEqual([110, 120]);
    // A failure keeps the zoom; the next step starts from the last answer.
    rejets[1]!('Cette épingle n’existe plus.');
    await new Promise((r) => setTimeout(r, 0));
    expect(envoyes).toEqual([110, 120, 120]);
    attentes[2]!(120);
    await fin;
    expect(zoom).toBe(120);
  });
});
