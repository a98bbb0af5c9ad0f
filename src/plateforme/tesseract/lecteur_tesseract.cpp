#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plateforme/environnement.hpp"
#include "plateforme/lecteur_texte.hpp"
#include "plateforme/tesseract/langues_tesseract.hpp"

namespace pixomare {
namespace {

// The engine keeps box coordinates in 16 bits and refuses larger images.
constexpr uint32_t DIMENSION_MAX = 32767;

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

class LecteurTesseract final : public LecteurTexte {
public:
    static Resultat<std::unique_ptr<LecteurTexte>> creer(const Environnement& env) {
        taire_diagnostics();
        auto lecteur = std::unique_ptr<LecteurTesseract>(new LecteurTesseract);
        auto& api = lecteur->m_api;
        const auto voulues = langues_voulues(env);
        std::vector<std::string> candidates = voulues;
        if (std::find(candidates.begin(), candidates.end(), "eng") == candidates.end()) candidates.push_back("eng");

        // The folder of installed models is known only once an engine has
        // started: start with the first candidate that loads.
        std::string chargee;
        for (const auto& c : candidates) {
            if (api.Init(nullptr, c.c_str(), tesseract::OEM_DEFAULT) == 0) {
                chargee = c;
                break;
            }
        }
        if (chargee.empty()) return Erreur("aucun modèle de langue n'est installé");
        std::vector<std::string> installees;
        api.GetAvailableLanguagesAsVector(&installees);
        const auto choisies = langues_choisies(voulues, installees);
        if (!choisies.empty() && choisies != std::vector<std::string>{chargee}) {
            api.End();
            if (api.Init(nullptr, joindre(choisies).c_str(), tesseract::OEM_DEFAULT) != 0 &&
                api.Init(nullptr, chargee.c_str(), tesseract::OEM_DEFAULT) != 0)
                return Erreur("le modèle de langue « " + chargee + " » ne se charge plus");
        }
        return std::unique_ptr<LecteurTexte>(std::move(lecteur));
    }

    ~LecteurTesseract() override { m_api.End(); }

    uint32_t dimension_max() const override { return DIMENSION_MAX; }

    Resultat<std::vector<std::string>> lire_lignes(const ImageRgba& image) override {
        if (image.largeur == 0 || image.hauteur == 0 || image.largeur > DIMENSION_MAX ||
            image.hauteur > DIMENSION_MAX || image.pixels.size() != image.octets())
            return Erreur("image de taille invalide");
        // The engine's own threads spin while they wait: on a busy desktop
        // (a recording, a build) that costs far more than it gains, and this
        // reader works in the background. One thread, the caller's.
        omp_set_max_active_levels(0);
        m_api.SetImage(image.pixels.data(), static_cast<int>(image.largeur), static_cast<int>(image.hauteur), 4,
                       static_cast<int>(4 * image.largeur));
        if (m_api.Recognize(nullptr) != 0) {
            m_api.Clear();
            return Erreur("la reconnaissance a échoué");
        }
        std::vector<std::string> lignes;
        std::unique_ptr<tesseract::ResultIterator> it(m_api.GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                std::unique_ptr<char[]> texte(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!texte) continue;
                std::string ligne(texte.get());
                while (!ligne.empty() && ligne.back() == '\n') ligne.pop_back();
                lignes.push_back(std::move(ligne));
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        it.reset();
        // Frees the image and the results; the model stays loaded.
        m_api.Clear();
        return lignes;
    }

private:
    LecteurTesseract() = default;
    tesseract::TessBaseAPI m_api;
};

}  // namespace

Resultat<std::unique_ptr<LecteurTexte>> creer_lecteur_texte(const Environnement& env) {
    return LecteurTesseract::creer(env);
}

}  // namespace pixomare
