#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "plateforme/environnement.hpp"
#include "plateforme/lecteur_texte.hpp"
#include "plateforme/tesseract/image_normalisee.hpp"
#include "plateforme/tesseract/langues_tesseract.hpp"

namespace pixomare {
namespace {

// The engine keeps box coordinates in 16 bits and refuses larger images.
constexpr uint32_t DIMENSION_MAX = 32767;
// Screens have no resolution of their own; without one the engine guesses
// it from the letters' size, once per image.
constexpr int RESOLUTION_ECRAN = 96;
// Below this, sharing the page out costs more than it saves: a zone, a
// dialog, a window's corner are read whole on one engine.
constexpr uint64_t PIXELS_MIN_EN_PARALLELE = 500'000;
// Room left around a piece's box, so that its accents and descenders stay in.
constexpr int MARGE_LIGNE = 2;

// The library writes its diagnostics through one process-wide parameter;
// set it once, before any engine exists, so that two threads never race on it.
void taire_diagnostics() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        tesseract::TessBaseAPI api;
        api.SetVariable("debug_file", "/dev/null");
    });
}

std::string joindre(const std::vector<std::string>& codes) {
    std::string s;
    for (const auto& c : codes) s.append(s.empty() ? "" : "+").append(c);
    return s;
}

// The engine's own threads spin while they wait: on a busy desktop (a
// recording, a build) that costs far more than it gains. Each engine runs
// on its caller's thread only; the parallel reading makes its own threads.
void sans_fils_du_moteur() { omp_set_max_active_levels(0); }

using Moteur = std::unique_ptr<tesseract::TessBaseAPI>;

void poser_image(tesseract::TessBaseAPI& api, const ImageGrise& image) {
    api.SetImage(image.pixels.data(), static_cast<int>(image.largeur), static_cast<int>(image.hauteur), 1,
                 static_cast<int>(image.largeur));
    api.SetSourceResolution(RESOLUTION_ECRAN);
}

std::string sans_fin_de_ligne(const char* texte) {
    std::string ligne(texte);
    while (!ligne.empty() && ligne.back() == '\n') ligne.pop_back();
    return ligne;
}

struct Boite {
    int gauche, haut, droite, bas;
};

// The warm engines, made on demand up to the core count and kept loaded.
class Reserve {
public:
    Reserve(std::string langues, Moteur premier)
        : m_langues(std::move(langues)), m_limite(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) {
        m_libres.push_back(std::move(premier));
        m_crees = 1;
    }

    uint32_t limite() const { return m_limite; }

    // A free engine, else a new one while under the limit, else waits for one.
    Resultat<Moteur> prendre() {
        {
            std::unique_lock g(m_mutex);
            m_condition.wait(g, [this] { return !m_libres.empty() || m_crees < m_limite; });
            if (!m_libres.empty()) return retirer();
            ++m_crees;
        }
        return creer();
    }

    // A free engine or a new one while under the limit; none otherwise.
    Moteur prendre_sans_attendre() {
        {
            std::lock_guard g(m_mutex);
            if (!m_libres.empty()) return retirer();
            if (m_crees >= m_limite) return nullptr;
            ++m_crees;
        }
        auto m = creer();
        return m ? std::move(*m) : nullptr;
    }

    void rendre(Moteur m) {
        {
            std::lock_guard g(m_mutex);
            // Frees the image and the results; the model stays loaded.
            m->Clear();
            m_libres.push_back(std::move(m));
        }
        m_condition.notify_one();
    }

private:
    Moteur retirer() {
        auto m = std::move(m_libres.back());
        m_libres.pop_back();
        return m;
    }

    Resultat<Moteur> creer() {
        auto m = std::make_unique<tesseract::TessBaseAPI>();
        if (m->Init(nullptr, m_langues.c_str(), tesseract::OEM_DEFAULT) == 0) return m;
        {
            std::lock_guard g(m_mutex);
            --m_crees;
        }
        m_condition.notify_one();
        return Erreur("le modèle de langue « " + m_langues + " » ne se charge plus");
    }

    const std::string m_langues;
    const uint32_t m_limite;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<Moteur> m_libres;
    uint32_t m_crees = 0;
};

// Gives its engine back to the reserve however the reading ends.
class Emprunt {
public:
    Emprunt(Reserve& r, Moteur m) : m_reserve(r), m_moteur(std::move(m)) {}
    Emprunt(const Emprunt&) = delete;
    Emprunt& operator=(const Emprunt&) = delete;
    ~Emprunt() {
        if (m_moteur) m_reserve.rendre(std::move(m_moteur));
    }
    tesseract::TessBaseAPI& operator*() { return *m_moteur; }
    tesseract::TessBaseAPI* operator->() { return m_moteur.get(); }

private:
    Reserve& m_reserve;
    Moteur m_moteur;
};

class LecteurTesseract final : public LecteurTexte {
public:
    static Resultat<std::unique_ptr<LecteurTexte>> creer(const Environnement& env) {
        taire_diagnostics();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const auto voulues = langues_voulues(env);
        std::vector<std::string> candidates = voulues;
        if (std::find(candidates.begin(), candidates.end(), "eng") == candidates.end()) candidates.push_back("eng");

        // The folder of installed models is known only once an engine has
        // started: start with the first candidate that loads.
        std::string chargee;
        for (const auto& c : candidates) {
            if (api->Init(nullptr, c.c_str(), tesseract::OEM_DEFAULT) == 0) {
                chargee = c;
                break;
            }
        }
        if (chargee.empty()) return Erreur("aucun modèle de langue n'est installé");
        std::vector<std::string> installees;
        api->GetAvailableLanguagesAsVector(&installees);
        const auto choisies = langues_choisies(voulues, installees);
        std::string langues = chargee;
        if (!choisies.empty() && choisies != std::vector<std::string>{chargee}) {
            api->End();
            if (api->Init(nullptr, joindre(choisies).c_str(), tesseract::OEM_DEFAULT) == 0)
                langues = joindre(choisies);
            else if (api->Init(nullptr, chargee.c_str(), tesseract::OEM_DEFAULT) != 0)
                return Erreur("le modèle de langue « " + chargee + " » ne se charge plus");
        }
        return std::unique_ptr<LecteurTexte>(new LecteurTesseract(std::move(langues), std::move(api)));
    }

    uint32_t dimension_max() const override { return DIMENSION_MAX; }

    Resultat<std::vector<std::string>> lire_lignes(const ImageRgba& image) override {
        PIX_VERIFIER(verifier(image));
        sans_fils_du_moteur();
        const ImageGrise grise = normaliser_pour_lecture(image);
        Emprunt api(m_reserve, PIX_ESSAYER(m_reserve.prendre()));
        // The whole page: its layout decides the blocks, as the `tesseract`
        // command does; one block for everything loses the words of
        // buttons and columns.
        api->SetPageSegMode(tesseract::PSM_AUTO);
        poser_image(*api, grise);
        if (api->Recognize(nullptr) != 0) return Erreur("la reconnaissance a échoué");
        std::vector<std::string> lignes;
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                std::unique_ptr<char[]> texte(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (texte) lignes.push_back(sans_fin_de_ligne(texte.get()));
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return lignes;
    }

    Resultat<std::vector<std::string>> lire_lignes_en_parallele(const ImageRgba& image, uint32_t moteurs) override {
        moteurs = std::min(moteurs, m_reserve.limite());
        if (moteurs <= 1 || static_cast<uint64_t>(image.largeur) * image.hauteur < PIXELS_MIN_EN_PARALLELE)
            return lire_lignes(image);
        PIX_VERIFIER(verifier(image));
        sans_fils_du_moteur();
        const ImageGrise grise = normaliser_pour_lecture(image);
        Emprunt api(m_reserve, PIX_ESSAYER(m_reserve.prendre()));
        const auto boites = analyser(*api, grise, 3 * static_cast<size_t>(moteurs));
        if (boites.empty()) return std::vector<std::string>{};

        std::vector<std::optional<std::string>> textes(boites.size());
        std::atomic<size_t> suivante{0};
        std::atomic<bool> echec{false};
        const auto lire = [&](tesseract::TessBaseAPI& m) {
            poser_image(m, grise);
            m.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
            for (size_t i = suivante++; i < boites.size() && !echec; i = suivante++) {
                const Boite& b = boites[i];
                m.SetRectangle(b.gauche, b.haut, b.droite - b.gauche, b.bas - b.haut);
                std::unique_ptr<char[]> texte(m.GetUTF8Text());
                if (!texte) {
                    echec = true;
                    return;
                }
                textes[i] = std::string(texte.get());
            }
        };

        // Helpers join with the engines free now; the caller's engine alone
        // reads the rest if none is.
        std::vector<std::thread> aides;
        const size_t voulus = std::min<size_t>(moteurs - 1, boites.size() - 1);
        for (size_t k = 0; k < voulus; ++k) {
            try {
                aides.emplace_back([&] {
                    sans_fils_du_moteur();
                    Moteur m = m_reserve.prendre_sans_attendre();
                    if (!m) return;
                    Emprunt aide(m_reserve, std::move(m));
                    lire(*aide);
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        lire(*api);
        for (auto& f : aides) f.join();
        if (echec) return Erreur("la reconnaissance a échoué");

        std::vector<std::string> lignes;
        for (auto& t : textes) {
            size_t debut = 0;
            const std::string& s = *t;
            while (debut < s.size()) {
                const size_t fin = std::min(s.find('\n', debut), s.size());
                if (fin > debut) lignes.push_back(s.substr(debut, fin - debut));
                debut = fin + 1;
            }
        }
        return lignes;
    }

private:
    LecteurTesseract(std::string langues, Moteur premier) : m_reserve(std::move(langues), std::move(premier)) {}

    static Resultat<void> verifier(const ImageRgba& image) {
        if (image.largeur == 0 || image.hauteur == 0 || image.largeur > DIMENSION_MAX ||
            image.hauteur > DIMENSION_MAX || image.pixels.size() != image.octets())
            return Erreur("image de taille invalide");
        return {};
    }

    // Pieces of the page's text blocks, in reading order: runs of whole
    // lines across their block's width, about `morceaux` in all so that the
    // engines share the work evenly.
    static std::vector<Boite> analyser(tesseract::TessBaseAPI& api, const ImageGrise& grise, size_t morceaux) {
        api.SetPageSegMode(tesseract::PSM_AUTO);
        poser_image(api, grise);
        struct Ligne {
            size_t bloc;
            Boite boite;
        };
        std::vector<Ligne> lignes;
        std::vector<Boite> blocs;
        {
            std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
            if (!it || it->Empty(tesseract::RIL_TEXTLINE)) return {};
            do {
                if (!PTIsTextType(it->BlockType())) continue;
                if (it->IsAtBeginningOf(tesseract::RIL_BLOCK) || blocs.empty()) {
                    Boite b{};
                    it->BoundingBox(tesseract::RIL_BLOCK, &b.gauche, &b.haut, &b.droite, &b.bas);
                    blocs.push_back(b);
                }
                Boite b{};
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &b.gauche, &b.haut, &b.droite, &b.bas))
                    lignes.push_back({blocs.size() - 1, b});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        const size_t par_morceau = std::max<size_t>(1, (lignes.size() + morceaux - 1) / std::max<size_t>(1, morceaux));
        const int l = static_cast<int>(grise.largeur), h = static_cast<int>(grise.hauteur);
        std::vector<Boite> boites;
        for (size_t i = 0; i < lignes.size();) {
            const size_t bloc = lignes[i].bloc;
            Boite b = lignes[i].boite;
            size_t j = i + 1;
            for (; j < lignes.size() && j - i < par_morceau && lignes[j].bloc == bloc; ++j) {
                b.haut = std::min(b.haut, lignes[j].boite.haut);
                b.bas = std::max(b.bas, lignes[j].boite.bas);
            }
            b.gauche = std::max(0, std::min(b.gauche, blocs[bloc].gauche) - MARGE_LIGNE);
            b.droite = std::min(l, std::max(b.droite, blocs[bloc].droite) + MARGE_LIGNE);
            b.haut = std::max(0, b.haut - MARGE_LIGNE);
            b.bas = std::min(h, b.bas + MARGE_LIGNE);
            if (b.droite > b.gauche && b.bas > b.haut) boites.push_back(b);
            i = j;
        }
        return boites;
    }

    Reserve m_reserve;
};

}  // namespace

Resultat<std::unique_ptr<LecteurTexte>> creer_lecteur_texte(const Environnement& env) {
    return LecteurTesseract::creer(env);
}

}  // namespace pixomare
