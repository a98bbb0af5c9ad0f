import { describe, expect, it } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { Icon } from '../src/commun/Icon';
import { Bouton } from '../src/ui/bouton';

function element(html: string) {
  const attributs = Object.fromEntries([...html.matchAll(/ ([a-z-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  return attributs as Record<string, string>;
}

describe('Icon', () => {
  it('is 18 pixels with opsz 18 and the outlined glyph by default, hidden from assistive technology', () => {
    const html = renderToStaticMarkup(<Icon name="crop" />);
    const a = element(html);
    expect(a['aria-hidden']).toBe('true');
    expect(a.style).toContain('width:18px');
    expect(a.style).toContain('height:18px');
    expect(a.style).toContain('font-size:18px');
    expect(a.style).toContain("font-variation-settings:&#x27;FILL&#x27; 0, &#x27;wght&#x27; 300, &#x27;GRAD&#x27; 0, &#x27;opsz&#x27; 18");
    expect(html).toContain('>crop</span>');
  });

  it('draws the filled glyph at the asked size, and lets a later class win', () => {
    const a = element(renderToStaticMarkup(<Icon name="push_pin" size={24} filled className="leading-6 text-primary" />));
    expect(a.style).toContain('width:24px');
    expect(a.style).toContain('&#x27;FILL&#x27; 1');
    expect(a.style).toContain('&#x27;opsz&#x27; 24');
    expect(a.class?.split(' ')).toContain('leading-6');
    expect(a.class?.split(' ')).not.toContain('leading-none');
    expect(a.class?.split(' ')).toContain('material-symbols-outlined');
  });
});

describe('Bouton', () => {
  it('carries its slot, variant and size, defaults included', () => {
    expect(element(renderToStaticMarkup(<Bouton>Enregistrer</Bouton>))).toMatchObject({
      'data-slot': 'button',
      'data-variant': 'default',
      'data-size': 'default',
    });
    const a = element(renderToStaticMarkup(<Bouton variant="ghost" size="icon-sm" className="size-10" />));
    expect(a).toMatchObject({ 'data-variant': 'ghost', 'data-size': 'icon-sm' });
    expect(a.class?.split(' ')).toContain("size-10");
    expect(a.class?.split(' ')).not.toContain('size-7');
  });

  it('lends its attributes to its child with asChild', () => {
    const html = renderToStaticMarkup(
      <Bouton asChild variant="link">
        <a href="#reglages">Réglages</a>
      </Bouton>,
    );
    expect(html.startsWith('<a ')).toBe(true);
    expect(element(html)).toMatchObject({ 'data-slot': 'button', 'data-variant': 'link', href: '#reglages' });
  });
});
