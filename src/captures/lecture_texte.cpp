#include "captures/lecture_texte.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/annonce_limitee.hpp"
#include "captures/capture.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/lecteur_chaud.hpp"
#include "captures/signaux.hpp"
#include "captures/texte.hpp"
#include "captures/texte_image.hpp"

namespace pixomare {
namespace {

void ecrire_erreur(const std::string& ligne) { std::fprintf(stderr, "%s\n", ligne.c_str()); }

struct CaptureALire {
    int64_t id = 0;
    std::string fichier;
};

// The newest capture whose text is not read yet.
Resultat<std::optional<CaptureALire>> prochaine_capture(AppState& etat) {
    auto base = etat.base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    auto lire = [&]() -> Resultat<std::optional<CaptureALire>> {
        auto requete = PIX_ESSAYER(
            (*base)->preparer("SELECT id, fichier FROM captures WHERE texte IS NULL ORDER BY id DESC LIMIT 1"));
        if (!PIX_ESSAYER(requete.pas())) return std::nullopt;
        if (requete.genre(0) != 1 || requete.genre(1) != 3) return Erreur("ligne de capture illisible");
        return CaptureALire{requete.entier(0), requete.texte(1)};
    };
    auto r = lire();
    if (!r) return Echec("Lecture des captures à lire", r.error());
    return r;
}

Resultat<void> stocker_texte(AppState& etat, int64_t id, const std::string& texte) {
    auto base = etat.base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    auto transaction = Transaction::commencer(**base);
    if (!transaction) return Echec("Transaction", transaction.error());
    auto ecrire = [&]() -> Resultat<void> {
        for (const char* sql :
             {"UPDATE captures SET texte = ?1 WHERE id = ?2", "UPDATE captures_fts SET texte = ?1 WHERE rowid = ?2"}) {
            auto requete = PIX_ESSAYER((*base)->preparer(sql));
            requete.lier(1, texte).lier(2, id);
            PIX_VERIFIER(requete.executer());
        }
        return transaction->valider();
    };
    if (auto r = ecrire(); !r) return Echec("Enregistrement du texte", r.error());
    return {};
}

class Lecture {
public:
    Lecture(Application& app, CanalLectureTexte& canal, OutilsLectureTexte outils)
        : m_app(app), m_canal(canal), m_outils(std::move(outils)) {
        if (!m_outils.lecteur) m_outils.lecteur = [&app] { return lecteur_texte_chaud(app); };
        if (!m_outils.moteurs) m_outils.moteurs = [&app] { return moteurs_lecture_texte(app); };
        if (!m_outils.horloge) m_outils.horloge = [] { return std::chrono::steady_clock::now(); };
    }

    // The first pass needs no wake-up: captures left unread by an earlier
    // run are read first.
    void boucle() {
        // Warm from the start: the zone reading shares this recogniser and
        // must not wait for its models. A failure is retried on an image.
        if (auto l = m_outils.lecteur()) m_lecteur = std::move(*l);
        do {
            try {
                passe();
            } catch (...) {
                ecrire_erreur("texte des captures : " + texte_interruption(std::current_exception()));
            }
            if (m_annonce.fin_de_passe()) annoncer_captures_changees(m_app);
        } while (m_canal.attendre());
    }

private:
    void passe() {
        auto& etat = m_app.etat<AppState>();
        while (!m_canal.ferme()) {
            const auto dossier = resoudre_dossier_captures(m_app);
            if (!dossier) return;
            const auto suivante = prochaine_capture(etat);
            if (!suivante) {
                ecrire_erreur("texte des captures : " + suivante.error());
                return;
            }
            if (!*suivante) return;
            const auto [id, fichier] = **suivante;

            // No lock is held while the image is decoded and read.
            auto texte = lire_source(chemin_capture(*dossier, fichier));
            if (!texte) {
                ecrire_erreur("texte de la capture " + std::to_string(id) + " non lu : " + texte.error());
                texte = std::string();
            }
            // A failed store ends the pass, so the row still NULL is not read
            // again at once; the next wake-up or start retries it.
            if (auto r = stocker_texte(etat, id, *texte); !r) {
                ecrire_erreur("texte de la capture " + std::to_string(id) + " non enregistré : " + r.error());
                return;
            }
            if (m_annonce.texte_stocke(m_outils.horloge())) annoncer_captures_changees(m_app);
        }
    }

    // A throw (an image too big for memory) is a failed reading like any
    // other: it must not end the worker's thread, and with it the process.
    Resultat<std::string> lire_source(const std::filesystem::path& chemin) {
        try {
            const auto image = PIX_ESSAYER(lire_image_fichier(chemin));
            if (!m_lecteur) m_lecteur = PIX_ESSAYER(m_outils.lecteur());
            return lire_texte_image(*m_lecteur, image, m_outils.moteurs());
        } catch (...) {
            return Erreur(texte_interruption(std::current_exception()));
        }
    }

    Application& m_app;
    CanalLectureTexte& m_canal;
    OutilsLectureTexte m_outils;
    std::shared_ptr<LecteurTexte> m_lecteur;
    AnnonceLimitee m_annonce;
};

}  // namespace

void preparer_lecture_texte(Application& app, std::function<bool()> enregistrement_en_cours) {
    app.etats().enregistrer<LecteurTexteChaud>([&app] { return ouvrir_lecteur_texte(app.environnement()); },
                                               std::move(enregistrement_en_cours));
    app.etats().enregistrer<CanalLectureTexte>();
}

void demarrer_lecture_texte(Application& app, OutilsLectureTexte outils) {
    auto& canal = app.etat<CanalLectureTexte>();
    try {
        canal.demarrer([&app, &canal, outils = std::move(outils)]() mutable {
            if (auto dossier = resoudre_dossier_captures(app); !dossier)
                ecrire_erreur("dossier des captures non ouvert : " + dossier.error());
            Lecture(app, canal, std::move(outils)).boucle();
        });
    } catch (const std::system_error& e) {
        // Without its worker the library would never read a text again.
        ecrire_erreur(std::string("fil de lecture du texte impossible à créer : ") + e.what());
        std::abort();
    }
}

}  // namespace pixomare
