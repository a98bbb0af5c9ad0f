/*
 * Builds the sources of the two bridge scripts. Each source is a set of constant declarations
 * serialised as JSON, followed by a fixed JavaScript body and wrapped in a block. The page-world
 * body makes a MessageChannel, offers one port through a document event, and defines a frozen
 * window.__PIXOMARE__. Its invoke, confirmer and demarrerDeplacement post numbered messages and
 * settle them from numbered replies. The isolated body takes that port, copies only string fields,
 * adds the token and posts to the "pixomare" message handler. It replies with the host's text, or
 * with a fixed error when there is none.
 */
#include "hote/script_pont.hpp"

#include "commun/json_strict.hpp"

namespace pixomare {
namespace {

// The two worlds meet once, at document start and before any page script,
// through events on the document: the page's bridge hands its private
// message port over, whichever of the two scripts runs first.
constexpr std::string_view EVENEMENT_PORT = "pixomare-pont-port";
// Both orders of start meet. The page body dispatches PORT at once, and again once when PRET
// fires. The isolated body listens for PORT in capture phase, then dispatches PRET. It keeps only
// the first event that carries exactly one port, and then stops listening. A reply to the page is
// JSON text: an own "erreur" rejects the call, an own "octets" resolves to an ArrayBuffer decoded
// from base64, and anything else resolves to its "ok" field.
constexpr std::string_view EVENEMENT_PRET = "pixomare-pont-pret";

// Page world. Everything it uses is taken at once, so a later change of the
// page's globals or prototypes cannot divert the channel; the messages are
// own, null-prototype objects, so no setter of the page sees them.
constexpr std::string_view SOURCE = R"JS(
(() => {
  "use strict";
  if (window.__PIXOMARE__) return;
  const versJson = JSON.stringify, deJson = JSON.parse;
  const Promesse = Promise, Texte = String, Carte = Map, Octets = Uint8Array;
  const aPropre = Object.hasOwn, gel = Object.freeze, definir = Object.defineProperty;
  const encoder = encodeURIComponent, decoder64 = atob;
  const depuis64 = typeof Octets.fromBase64 === "function" ? Octets.fromBase64.bind(Octets) : null;
  const MEDIAS = /\.(mp4|m4v|webm|mov|ogv|ogg|mp3|m4a|wav)$/i;
  const remplacer = Texte.prototype.replace, decouper = Texte.prototype.split, tester = RegExp.prototype.test;
  const joindre = Array.prototype.join, transformer = Array.prototype.map, appliquer = Reflect.apply;
  const lireCarte = Carte.prototype.get, ecrireCarte = Carte.prototype.set, oterCarte = Carte.prototype.delete;

  const { port1: port, port2: portPont } = new MessageChannel();
  const envoyer = port.postMessage.bind(port);
  const attente = new Carte();
  let suivant = 0;

  const enOctets = (b64) => {
    if (depuis64) return depuis64(b64).buffer;
    const s = decoder64(b64);
    const u = new Octets(s.length);
    for (let i = 0; i < s.length; i++) u[i] = s.charCodeAt(i);
    return u.buffer;
  };
  const lireReponse = (texte) => {
    const r = deJson(texte);
    if (aPropre(r, "erreur")) throw r.erreur;
    if (aPropre(r, "octets")) return enOctets(r.octets);
    return r.ok;
  };
  port.onmessage = (e) => {
    const d = e.data;
    const attendu = appliquer(lireCarte, attente, [d.n]);
    if (!attendu) return;
    appliquer(oterCarte, attente, [d.n]);
    try {
      attendu.ok(lireReponse(d.texte));
    } catch (x) {
      attendu.ko(x);
    }
  };
  const appeler = (message) =>
    new Promesse((ok, ko) => {
      message.n = ++suivant;
      appliquer(ecrireCarte, attente, [message.n, { __proto__: null, ok, ko }]);
      envoyer(message);
    });
  // Page values become JSON text here; what cannot (BigInt, a cycle, a
  // throwing toJSON) rejects the call instead of throwing at the caller.
  const enJson = (valeur) => {
    try {
      const t = versJson(valeur === undefined ? {} : valeur);
      return typeof t === "string" ? t : null;
    } catch {
      return null;
    }
  };

  const donnerPort = () =>
    document.dispatchEvent(new MessageEvent(PORT, { ports: [portPont] }));
  document.addEventListener(PRET, donnerPort, { once: true });
  donnerPort();

  const ecouteurs = new Carte();
  const recevoir = (evenement, charge) => {
    const liste = appliquer(lireCarte, ecouteurs, [evenement]);
    if (!liste) return;
    for (const entree of [...liste]) {
      try {
        entree.gestionnaire({ event: evenement, payload: deJson(charge) });
      } catch (e) {
        console.error(e);
      }
    }
  };

  const hote = gel({
    label: CONFIG.label,
    opaque: CONFIG.opaque,
    invoke(nom, args) {
      let n;
      try {
        n = Texte(nom);
      } catch {
        return Promesse.reject("Nom de commande illisible.");
      }
      const texte = enJson(args);
      if (texte === null)
        return Promesse.reject("Arguments de la commande " + n +
          " impossibles à envoyer : seules des valeurs JSON sont permises (ni BigInt, ni référence circulaire, ni toJSON en échec).");
      return appeler({ __proto__: null, genre: "invoke", nom: n, args: texte });
    },
    listen(evenement, gestionnaire) {
      try {
        const nom = Texte(evenement);
        let liste = appliquer(lireCarte, ecouteurs, [nom]);
        if (!liste) appliquer(ecrireCarte, ecouteurs, [nom, (liste = new Set())]);
        const entree = { __proto__: null, gestionnaire };
        liste.add(entree);
        return Promesse.resolve(() => { liste.delete(entree); });
      } catch {
        return Promesse.reject("Nom d'événement illisible.");
      }
    },
    urlAsset(chemin) {
      const texte = Texte(chemin);
      const morceaux = appliquer(decouper, appliquer(remplacer, texte, [/^\/+/, ""]), ["/"]);
      const encode = appliquer(joindre, appliquer(transformer, morceaux, [(m) => encoder(m)]), ["/"]);
      if (CONFIG.media && appliquer(tester, MEDIAS, [texte])) return CONFIG.media + "/" + encode;
      return "asset://localhost/" + encode;
    },
    demarrerDeplacement() {
      return appeler({ __proto__: null, genre: "deplacer" }).then(() => undefined);
    },
    confirmer(message, options) {
      let texte;
      try {
        texte = Texte(message);
      } catch {
        texte = null;
      }
      const opts = enJson(options);
      if (texte === null || opts === null) return Promesse.reject("Demande de confirmation illisible.");
      return appeler({ __proto__: null, genre: "confirmer", message: texte, options: opts });
    },
  });
  const fixe = (nom, valeur) => definir(window, nom, { value: valeur, enumerable: false, writable: false, configurable: false });
  fixe("__PIXOMARE__", hote);
  fixe(RECEPTEUR, recevoir);
})();
)JS";

// The bridge's own world: page script cannot reach its globals, its
// prototypes or the token.
constexpr std::string_view SOURCE_ISOLE = R"JS(
(() => {
  "use strict";
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pixomare;
  if (!canal) return;
  const poster = canal.postMessage.bind(canal);
  const versJson = JSON.stringify;
  const texte = (x) => (typeof x === "string" ? x : undefined);
  const SANS_REPONSE = versJson({ erreur: "Travail interrompu : la commande n'a pas répondu." });
  let port = null;
  const prendre = (e) => {
    if (port || !e.ports || e.ports.length !== 1) return;
    port = e.ports[0];
    document.removeEventListener(PORT, prendre, true);
    port.onmessage = (m) => {
      const d = m.data;
      if (!d || typeof d !== "object") return;
      const n = d.n;
      const message = { genre: texte(d.genre), jeton: JETON, nom: texte(d.nom), args: texte(d.args),
                        message: texte(d.message), options: texte(d.options) };
      poster(versJson(message)).then(
        (reponse) => port.postMessage({ n, texte: typeof reponse === "string" ? reponse : SANS_REPONSE }),
        () => port.postMessage({ n, texte: SANS_REPONSE }));
    };
  };
  document.addEventListener(PORT, prendre, true);
  document.dispatchEvent(new Event(PRET));
})();
)JS";

// The value is dumped compact (indent -1) with ensure_ascii, and invalid UTF-8 is replaced instead
// of throwing. For example, constante("PRET", JsonOrdonne("x")) gives const PRET = "x"; followed
// by a newline.
std::string constante(std::string_view nom, const JsonOrdonne& valeur) {
    // ensure_ascii keeps U+2028/U+2029 and any odd byte out of the source.
    return "const " + std::string(nom) + " = " + valeur.dump(-1, ' ', true, JsonOrdonne::error_handler_t::replace) +
           ";\n";
}

// Both scripts take the event names from here, so the two worlds always agree on them.
std::string evenements() {
    return constante("PORT", JsonOrdonne(EVENEMENT_PORT)) + constante("PRET", JsonOrdonne(EVENEMENT_PRET));
}

}  // namespace

std::string script_pont(std::string_view label, std::string_view base_media, bool opaque) {
    std::string s = constante("CONFIG", JsonOrdonne{{"label", label}, {"media", base_media}, {"opaque", opaque}});
    s += constante("RECEPTEUR", JsonOrdonne(RECEPTEUR_EVENEMENTS));
    s += evenements();
    // Wrapped so that the constants stay out of the page's global scope.
    return "{\n" + s + std::string(SOURCE) + "}\n";
}

// The token appears only in this source; script_pont never puts it into the page-world script.
std::string script_pont_isole(std::string_view jeton) {
    return "{\n" + constante("JETON", JsonOrdonne(jeton)) + evenements() + std::string(SOURCE_ISOLE) + "}\n";
}

}  // namespace pixomare
