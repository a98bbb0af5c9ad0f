// What a page script can try against its own bridge: read the window's
// token through prototypes, post from a frame, send values JSON cannot
// carry. The token stays out of reach, every call settles with a French
// text, and the host keeps serving.
#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

namespace {

// Rejection text (or "résolu: ..." / "levée: ...") of one call, from the page.
std::string issue(HoteEssai& h, const std::string& preparation, const std::string& nom, const std::string& args) {
    // Builds one async page script: the preparation runs first, then invoke receives nom and args
    // spliced in as JavaScript source, not as values. The script reports a synchronous throw as
    // "levée: …", a resolution as "résolu: " plus its JSON, a string rejection as the bare string,
    // and any other rejection as "objet: …". An expected plain French text therefore only matches
    // a promise that rejected with a string.
    const auto r = h.js("principale", preparation + R"(
        let promesse;
        try { promesse = window.__PIXOMARE__.invoke()" +
                                          nom + ", " + args + R"(); }
        catch (e) { return 'levée: ' + String(e); }
        try { return 'résolu: ' + JSON.stringify(await promesse); } catch (e) { return typeof e === 'string' ? e : 'objet: ' + String(e); })");
    // A page result that is not a string is dumped as JSON, so a mismatch still shows in the
    // failure message what came back.
    return r.is_string() ? r.get<std::string>() : r.dump();
}

}  // namespace

// Every case runs on one host, so each hostile call also runs after all the earlier ones. The
// final ordinary call then shows that the host still answers after all of them.
TEST(PontHostile, ArgumentsQueLeJsonNePortePasOuQueLeCoeurRefuse) {
    HoteEssai h({"principale=essai.html"});
    // The text for arguments the page cannot turn into JSON at all. The same text is expected for
    // BigInt, a cycle, a throwing toJSON, one million levels of nesting and a function.
    const std::string envoi =
        "Arguments de la commande captures_lister impossibles à envoyer : seules des valeurs JSON sont "
        "permises (ni BigInt, ni référence circulaire, ni toJSON en échec).";
    // nom and args are JavaScript source text. "'captures_lister'" is therefore a string literal,
    // while the toString-throwing object checks how the command name itself is converted.
    struct Cas {
        const char* quoi;
        std::string preparation, nom, args, attendu;
    };
    // The two depths fail in different places. With 200 levels the JSON is sent and refused on
    // arrival as over 128 levels deep. With 10^6 levels it already fails to serialize in the page
    // and gets envoi. Lone surrogates in a value or in a key, and a NUL inside a text argument,
    // each get their own core message.
    const Cas cas[] = {
        {"BigInt", "", "'captures_lister'", "{ n: 1n }", envoi},
        {"circular", "const o = {}; o.o = o;", "'captures_lister'", "o", envoi},
        {"throwing toJSON", "", "'captures_lister'", "{ toJSON() { throw new Error('boom'); } }", envoi},
        {"nesting 10^6", "let v = 0; for (let i = 0; i < 1e6; i++) v = [v];", "'captures_lister'", "{ v }", envoi},
        {"nesting 200", "let v = 0; for (let i = 0; i < 200; i++) v = [v];", "'captures_lister'", "{ v }",
         "Arguments de la commande captures_lister illisibles : JSON invalide : plus de 128 niveaux imbriqués"},
        {"lone surrogate", "", "'captures_lister'", "{ t: 'a\\uD800b' }",
         "Arguments de la commande captures_lister illisibles : JSON invalide : demi-caractère UTF-16 isolé"},
        {"lone low surrogate as key", "", "'captures_lister'", "{ ['\\uDC00']: 1 }",
         "Arguments de la commande captures_lister illisibles : JSON invalide : demi-caractère UTF-16 isolé"},
        {"NUL in text", "", "'captures_supprimer'", "{ texte: 'a\\u0000b' }",
         "Argument « texte » de la commande captures_supprimer illisible : caractère nul dans le texte"},
        {"throwing name", "", "{ toString() { throw new Error('x'); } }", "{}", "Nom de commande illisible."},
        {"function as arguments", "", "'captures_lister'", "() => 1", envoi},
    };
    // quoi is streamed after the comparison, so a failing case names itself.
    for (const auto& c : cas) EXPECT_EQ(issue(h, c.preparation, c.nom, c.args), c.attendu) << c.quoi;

    // Still alive and serving.
    EXPECT_EQ(h.appeler("principale", "captures_lister", {{"n", 1}}),
              (Json{{"ok", {{"label", "principale"}, {"args", {{"n", 1}}}}}}));
}

// Passes only if three things hold. The call still returns the normal echo. No recorded value
// contains a run of 32 lowercase hex digits, the pattern this test treats as the token showing.
// The page sees no webkit pixomare handler on its own window.
TEST(PontHostile, LeJetonNeParvientJamaisAuScriptDeLaPage) {
    HoteEssai h({"principale=essai.html"});
    // Setters on every key a message could carry, toJSON on every object,
    // and the page's own JSON, message port and event functions replaced:
    // whatever passes through them is recorded.
    const auto r = h.js("principale", R"(
        const vus = [];
        const stringify = JSON.stringify;
        let dedans = false;
        const noter = (x) => {
          if (dedans) return;
          dedans = true;
          try { vus.push(typeof x === 'string' ? x : stringify(x)); } catch { vus.push(String(x)); } finally { dedans = false; }
        };
        const cles = ['jeton', 'token', 'genre', 'nom', 'args', 'n', 'texte', 'message', 'options', 'ok', 'ko', 'erreur'];
        for (const k of cles)
          Object.defineProperty(Object.prototype, k, { set(v) { noter(v); Object.defineProperty(this, k, { value: v, writable: true, configurable: true, enumerable: true }); }, configurable: true });
        Object.defineProperty(Object.prototype, 'toJSON', { value: function () { noter(Object.keys(this)); return this; }, configurable: true, writable: true });
        const post = MessagePort.prototype.postMessage, dispatch = EventTarget.prototype.dispatchEvent;
        JSON.stringify = function (...a) { noter(a[0]); return stringify.apply(this, a); };
        MessagePort.prototype.postMessage = function (...a) { noter(a[0]); return post.apply(this, a); };
        EventTarget.prototype.dispatchEvent = function (e) { noter(e.type); return dispatch.call(this, e); };
        window.addEventListener('message', (e) => noter(e.data), true);
        document.addEventListener('pixomare-pont-port', (e) => noter('port'), true);
        let reponse;
        try {
          reponse = await window.__PIXOMARE__.invoke('captures_lister', { a: 1 });
          await window.__PIXOMARE__.confirmer('x', { titre: 'Pixomare' }).catch(() => null);
        } finally {
          for (const k of [...cles, 'toJSON']) delete Object.prototype[k];
          JSON.stringify = stringify;
          MessagePort.prototype.postMessage = post;
          EventTarget.prototype.dispatchEvent = dispatch;
        }
        return [reponse, vus.filter((v) => /[0-9a-f]{32}/.test(v)), typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pixomare)];)");
    // Expected, in order: the echo of { a: 1 } under label principale, an empty list of
    // hex-bearing records, and "undefined" as the handler's type.
    EXPECT_EQ(r, Json::array({{{"label", "principale"}, {"args", {{"a", 1}}}}, Json::array(), "undefined"}));
}

TEST(PontHostile, UnCadreSrcdocNePeutPasPosterAuCoeur) {
    HoteEssai h({"principale=essai.html"});
    EXPECT_EQ(h.js("principale",
                   "window.recus = []; await window.__PIXOMARE__.listen('essai://cadre', (e) => "
                   "recus.push(e.payload)); return true;"),
              Json(true));
    // The frame shares our origin; it has no channel of its own to post on,
    // whatever message it holds.
    // The frame shares our origin, so the page reaches into it; inline
    // script is refused by the policy there as here.
    const auto r = h.js("principale", R"(
        const cadre = document.createElement('iframe');
        cadre.srcdoc = '<p>cadre</p>';
        const charge = new Promise((ok) => cadre.addEventListener('load', ok, { once: true }));
        document.body.appendChild(cadre);
        await charge;
        const message = JSON.stringify({ genre: 'invoke', nom: 'captures_noter', jeton: '0123456789abcdef0123456789abcdef',
                                         args: JSON.stringify({ cible: null, nom: 'essai://cadre', charge: 1 }) });
        const w = cadre.contentWindow;
        const c = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.pixomare;
        if (!c) return [w.location.href, 'sans canal'];
        try { return [w.location.href, await c.postMessage(message)]; } catch (e) { return [w.location.href, 'exception']; })");
    // The frame sits at about:srcdoc and its window has no webkit pixomare handler. The forged
    // message, with its made-up token and charge 1, is therefore never posted.
    EXPECT_EQ(r, Json::array({"about:srcdoc", "sans canal"}));
    // The main frame's own call, with charge 2, is the control. Its broadcast proves the listener
    // receives what reaches the core.
    EXPECT_EQ(h.appeler("principale", "captures_noter", {{"cible", nullptr}, {"nom", "essai://cadre"}, {"charge", 2}}),
              (Json{{"ok", nullptr}}));
    // Waiting for the first delivery, then finding exactly [2], shows that no charge 1 arrived
    // before it.
    EXPECT_TRUE(h.attendre("principale", "return window.recus.length > 0;"));
    EXPECT_EQ(h.js("principale", "return window.recus;"), Json::array({2})) << "only the main frame's call arrived";
}
