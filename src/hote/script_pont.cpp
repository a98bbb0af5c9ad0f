#include "hote/script_pont.hpp"

#include "commun/json_strict.hpp"

namespace pixomare {
namespace {

// Runs before any script of the page. What it needs of the page's globals
// is taken at once, so a later change of them cannot divert the channel.
constexpr std::string_view SOURCE = R"JS(
(() => {
  "use strict";
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pixomare;
  if (!canal || window.__PIXOMARE__) return;
  const poster = canal.postMessage.bind(canal);
  const versJson = JSON.stringify, deJson = JSON.parse;
  const encoder = encodeURIComponent;
  const MEDIAS = /\.(mp4|m4v|webm|mov|ogv|ogg|mp3|m4a|wav)$/i;

  const enOctets = (b64) => {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(b64).buffer;
    const s = atob(b64);
    const u = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) u[i] = s.charCodeAt(i);
    return u.buffer;
  };
  const lireReponse = (texte) => {
    const r = deJson(texte);
    if (Object.prototype.hasOwnProperty.call(r, "erreur")) throw r.erreur;
    if (Object.prototype.hasOwnProperty.call(r, "octets")) return enOctets(r.octets);
    return r.ok;
  };
  const appeler = (message) => {
    message.jeton = CONFIG.jeton;
    return poster(versJson(message)).then(lireReponse);
  };

  const ecouteurs = new Map();
  const recevoir = (evenement, charge) => {
    const liste = ecouteurs.get(evenement);
    if (!liste) return;
    for (const entree of [...liste]) {
      try {
        entree.gestionnaire({ event: evenement, payload: deJson(charge) });
      } catch (e) {
        console.error(e);
      }
    }
  };

  const hote = Object.freeze({
    label: CONFIG.label,
    invoke(nom, args) {
      return appeler({ genre: "invoke", nom: String(nom), args: args === undefined ? {} : args });
    },
    listen(evenement, gestionnaire) {
      const nom = String(evenement);
      let liste = ecouteurs.get(nom);
      if (!liste) ecouteurs.set(nom, (liste = new Set()));
      const entree = { gestionnaire };
      liste.add(entree);
      return Promise.resolve(() => { liste.delete(entree); });
    },
    urlAsset(chemin) {
      const texte = String(chemin);
      const encode = texte.replace(/^\/+/, "").split("/").map(encoder).join("/");
      if (CONFIG.media && MEDIAS.test(texte)) return CONFIG.media + "/" + encode;
      return "asset://localhost/" + encode;
    },
    demarrerDeplacement() {
      return appeler({ genre: "deplacer" }).then(() => undefined);
    },
    confirmer(message, options) {
      return appeler({ genre: "confirmer", message: String(message), options: options === undefined ? {} : options });
    },
  });
  const fixe = (nom, valeur) =>
    Object.defineProperty(window, nom, { value: valeur, enumerable: false, writable: false, configurable: false });
  fixe("__PIXOMARE__", hote);
  fixe(RECEPTEUR, recevoir);
})();
)JS";

}  // namespace

std::string script_pont(std::string_view label, std::string_view jeton, std::string_view base_media) {
    JsonOrdonne config = {{"label", label}, {"jeton", jeton}, {"media", base_media}};
    // ensure_ascii keeps U+2028/U+2029 and any odd byte out of the source.
    std::string s = "const CONFIG = " + config.dump(-1, ' ', true, JsonOrdonne::error_handler_t::replace) + ";\n";
    s += "const RECEPTEUR = " + JsonOrdonne(RECEPTEUR_EVENEMENTS).dump(-1, ' ', true) + ";\n";
    // Wrapped so that CONFIG stays out of the page's global scope.
    return "{\n" + s + std::string(SOURCE) + "}\n";
}

}  // namespace pixomare
