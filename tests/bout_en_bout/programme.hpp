#pragma once

// The real program under a private X server, with its data in a temporary
// folder, driven through its control channel.
#include <signal.h>

#include <fstream>

#include "outils/pilote.hpp"
#include "outils/xvfb.hpp"

namespace pixomare::test {

using namespace std::chrono_literals;

constexpr const char* PRINCIPALE = "principale";
constexpr const char* PASTILLE = "pastille";
constexpr const char* SELECTION = "capture-selection";

// Variables set (value) or removed (nullopt) over the program's own.
using Variables = std::map<std::string, std::optional<std::string>>;

struct Options {
    // What the screen shows: a test pattern by default.
    ImageRgba fond = motif_test(1280, 800);
    Variables variables;
    // A compositing manager runs on the display before the program starts.
    bool compositeur = false;
};

struct Pixomare : test::Pilote {
    XvfbPrive x{"1280x800x24"};
    ClientX client{x.affichage()};
    ImageRgba fond;
    std::unique_ptr<Processus> compositeur;

    explicit Pixomare(Options o = {}) : fond(std::move(o.fond)) {
        client.poser_fond(fond);
        if (o.compositeur) demarrer_compositeur();
        Variables env = {{"DISPLAY", x.affichage()},
                         {"HOME", (d / "maison").string()},
                         {"XDG_RUNTIME_DIR", d.chemin().string()},
                         {"XDG_DATA_HOME", (d / "donnees").string()},
                         {"XDG_CONFIG_HOME", (d / "config").string()},
                         {"PIXOMARE_INSTANCE", std::nullopt}};
        for (auto& [nom, valeur] : o.variables) env[nom] = valeur;
        std::filesystem::create_directories(d / "maison");
        p = std::make_unique<Processus>(PIXOMARE_BINAIRE, std::vector<std::string>{}, env, d / "pixomare");
        connecter(d / "fr.talvene.pixomare.controle");
    }
    explicit Pixomare(const ImageRgba& f) : Pixomare(Options{.fond = f}) {}

    // Stopped while its X server (and compositor) still run.
    ~Pixomare() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(20s);
        if (compositeur) {
            compositeur->signaler(SIGTERM);
            compositeur->attendre(5s);
        }
    }

    std::string diagnostic() const { return p->sortie_erreur(); }

    // A command's answer; a rejection fails the test.
    Json reponse(const std::string& label, const std::string& nom, const Json& args = Json::object()) {
        const Json r = appeler(label, nom, args);
        EXPECT_FALSE(r.contains("erreur")) << nom << ": " << r.dump();
        return r.value("ok", Json());
    }

    // The compositing manager holds the screen's selection, as clients see it.
    bool composite() const {
        Display* dd = client.affichage();
        return XGetSelectionOwner(dd, XInternAtom(dd, "_NET_WM_CM_S0", False)) != 0;
    }

    // No other client holds the keyboard.
    bool clavier_libre() {
        Display* dd = client.affichage();
        const int r = XGrabKeyboard(dd, DefaultRootWindow(dd), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (r == GrabSuccess) XUngrabKeyboard(dd, CurrentTime);
        XSync(dd, False);
        return r == GrabSuccess;
    }

    // The selection overlay is shown, its page has the screen's facts, and
    // it holds the keyboard: the next key or drag reaches it.
    bool selection_prete() {
        return attendre(SELECTION,
                        "return document.visibilityState === 'visible' && "
                        "document.querySelector('[data-testid=\"selection-loupe-curseur\"]')?.textContent !== '…' && "
                        "!!document.querySelector('[data-testid=\"selection-loupe\"]');",
                        30s) &&
               attendre_que([&] { return !clavier_libre(); });
    }
    bool selection_fermee() {
        return attendre_que([&] {
            auto r = c->executer(SELECTION, "return 1;");
            return !r && r.error().find("introuvable") != std::string::npos;
        });
    }

private:
    void demarrer_compositeur() {
        compositeur = std::make_unique<Processus>("/usr/bin/xcompmgr", std::vector<std::string>{},
                                                  Variables{{"DISPLAY", x.affichage()}}, d / "xcompmgr");
        if (!attendre_que([&] { return composite(); }))
            ADD_FAILURE() << "xcompmgr ne prend pas l'écran : " << compositeur->sortie_erreur();
    }
};

// Types into a React-controlled field the way the browser does: the native
// value setter, then an input event.
inline std::string saisir(const std::string& testid, const std::string& valeur) {
    return "const champ = document.querySelector('[data-testid=\"" + testid +
           "\"]');"
           "if (!champ) throw new Error('champ absent : " +
           testid +
           "');"
           "champ.focus();"
           "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, " +
           Json(valeur).dump() +
           ");"
           "champ.dispatchEvent(new Event('input', { bubbles: true }));";
}

inline std::filesystem::path dossier_artefacts() {
    if (const char* d = std::getenv("PIXOMARE_ARTEFACTS"); d && *d) return d;
    return PIXOMARE_ARTEFACTS;
}

// Writes a window's snapshot where a reviewer finds it.
inline void garder_artefact(const std::string& nom, const std::vector<uint8_t>& png) {
    std::filesystem::create_directories(dossier_artefacts());
    std::ofstream(dossier_artefacts() / nom, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace pixomare::test
