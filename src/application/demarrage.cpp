#include "application/demarrage.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "application/abonnements.hpp"
#include "contexte/application.hpp"
#include "application/commandes/enregistrement.hpp"
#include "contexte/instance.hpp"
#include "application/preparation.hpp"
#include "contexte/reglages.hpp"
#include "plateforme/explorateur.hpp"
#include "plateforme/instance_unique.hpp"
#include "plateforme/presse_papiers.hpp"
#include "plateforme/programme.hpp"

namespace pixomare {
namespace {

[[noreturn]] void echec_demarrage(const std::string& cause) {
    std::fprintf(stderr, "Pixomare n'a pas pu démarrer: %s\n", cause.c_str());
    terminer_processus(1);
}

void sur_seconde_instance(Application& app, SecondLancement) {
    // Arguments and working folder are ignored on purpose.
    app.runtime().poster_main([&app] { app.sur_seconde_instance(); });
}

// How long the exit may take before the process ends at once.
constexpr auto DELAI_SORTIE = std::chrono::seconds(10);

// The bounded fallback of the exit: a thread that ends the process with the
// loop's status if the orderly shutdown is not over in time (a worker stuck
// in a system call, a peer that never answers).
class GardeSortie {
public:
    explicit GardeSortie(int code) {
        try {
            m_fil = std::thread([this, code] {
                std::unique_lock g(m_mutex);
                if (m_cv.wait_for(g, DELAI_SORTIE, [this] { return m_fini; })) return;
                std::fprintf(stderr, "Pixomare ne s'est pas arrêté à temps : sortie immédiate.\n");
                terminer_processus(code);
            });
        } catch (const std::system_error&) {
            // Without the guard the exit is merely unbounded.
        }
    }
    ~GardeSortie() {
        {
            std::lock_guard g(m_mutex);
            m_fini = true;
        }
        m_cv.notify_all();
        if (m_fil.joinable()) m_fil.join();
    }
    GardeSortie(const GardeSortie&) = delete;
    GardeSortie& operator=(const GardeSortie&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fini = false;
    std::thread m_fil;
};

// Workers may be waiting on the main thread: it keeps serving them until the
// pools are empty.
void arreter_runtime(Runtime& runtime, BouclePrincipale& boucle) {
    while (!runtime.arreter(std::chrono::milliseconds(20))) boucle.servir();
    boucle.servir();
}

}  // namespace

int run(int argc, char** argv, const FabriqueHote& fabrique_hote) {
    Environnement& env = environnement_processus();
    const auto dev = lire_instance(env);
    if (!dev) {
        std::fprintf(stderr, "%s\n", dev.error().c_str());
        terminer_processus(2);
    }
    if (*dev) preparer_environnement_dev(env);

    ContexteApplication contexte = creer_contexte();
    if (*dev) contexte.identifiant += "-dev";

    const DossiersConnus& dossiers = dossiers_du_systeme();
    auto boucle = creer_boucle_principale();
    auto app = std::make_unique<Application>(std::move(contexte), env, dossiers, *boucle);

    auto dossier_cle = dossier_de_session(dossiers, app->contexte().identifiant);
    if (!dossier_cle) echec_demarrage(dossier_cle.error());
    SecondLancement moi;
    for (int i = 0; i < argc; ++i) moi.arguments.emplace_back(argv[i]);
    std::error_code e;
    moi.dossier_courant = std::filesystem::current_path(e).string();
    auto instance = creer_instance_unique(*dossier_cle, app->contexte().identifiant);
    Application* brut = app.get();
    auto issue = instance->acquerir(moi, [brut](SecondLancement s) { sur_seconde_instance(*brut, std::move(s)); });
    if (!issue) echec_demarrage(issue.error());
    // Handed over: nothing of ours runs yet.
    if (*issue == InstanceUnique::Issue::deja_lancee) return 0;
    // Read now: once an update has replaced the file, the system names the
    // running program "(deleted)".
    if (auto programme = chemin_programme()) {
        app->definir_relance([instance = instance.get(), programme = *programme, arguments = moi.arguments] {
            // Released first, or the new process would hand over to this one.
            instance->liberer();
            if (auto r = lancer_programme(programme, arguments); !r)
                std::fprintf(stderr, "nouvelle version non démarrée : %s\n", r.error().c_str());
        });
    }

    // The toolkit starts on this thread, before any window and before the
    // set-up, which builds the first ones.
    auto hote = fabrique_hote(*app);
    if (!hote) echec_demarrage(hote.error());
    auto presse_papiers = creer_presse_papiers();
    app->definir_presse_papiers(*presse_papiers);
    auto explorateur = creer_explorateur();
    app->definir_explorateur(*explorateur);

    auto services_ecran = creer_services_ecran_x11();
    app->definir_ecran(*services_ecran.moniteurs, *services_ecran.ecran);
    auto raccourcis = creer_raccourcis_x11();
    if (raccourcis)
        app->definir_raccourcis_globaux(**raccourcis);
    else
        std::fprintf(stderr, "raccourcis globaux indisponibles : %s\n", raccourcis.error().c_str());

    enregistrer_toutes_les_commandes(app->commandes());
    abonner_modules(*app);
    if (auto r = preparer_application(*dev, *app); !r) echec_demarrage(r.error());

    const int code = boucle->executer();

    // The exit, in order: the pools end (their work may still use anything
    // below); then the host (windows, media server and its connections),
    // the application first turned to its inert services, so that the
    // window listeners still find their states; then the states and their
    // threads, while the platform services they use exist; then those, the
    // hand-over listener, the application and the loop with its signal
    // sources.
    GardeSortie garde(code);
    arreter_runtime(app->runtime(), *boucle);
    hote->reset();
    app->etats().vider();
    app->oublier_services_plateforme();
    if (raccourcis) raccourcis->reset();
    services_ecran = {};
    explorateur.reset();
    presse_papiers.reset();
    app->definir_relance({});
    instance.reset();
    app.reset();
    boucle.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

}  // namespace pixomare
