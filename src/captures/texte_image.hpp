#pragma once

#include <memory>
#include <string>

#include "commun/image.hpp"
#include "commun/resultat.hpp"
#include "plateforme/lecteur_texte.hpp"

namespace pixomare {

class Environnement;

inline constexpr const char* AUCUNE_LANGUE_LECTURE =
    "Aucune langue de lecture du texte n'est installée sur le système.";

// A recogniser for the user's languages; "Aucune langue…" when none loads.
// Loading takes a while: keep it for the next images.
Resultat<std::unique_ptr<LecteurTexte>> ouvrir_lecteur_texte(const Environnement& env);

// The text of the image: the recogniser's lines joined by one line feed,
// nothing before the first or after the last; "" when there is none. An
// image lower than 40 pixels is read at twice its size instead, and one
// where nothing was found is read again at twice its size, both only when
// the doubled image fits the recogniser. On up to `moteurs` engines at once.
// Blocking.
Resultat<std::string> lire_texte_image(LecteurTexte& lecteur, const ImageRgba& image, uint32_t moteurs = 1);

}  // namespace pixomare
