#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "commun/image.hpp"
#include "video/etat_effets.hpp"
#include "video/etat_moteur.hpp"

namespace pixomare {

// A finished video as the capture library stores it.
struct VideoTerminee {
    std::optional<ImageRgba> image;
    int64_t duree_ms = 0;
    uint32_t largeur = 0, hauteur = 0;
};

// Stores the finished video at that path; its error text is the end's.
using EnregistrerVideo = std::function<Resultat<void>(VideoTerminee, const std::filesystem::path&)>;

// The end of a stopped recording: fixes the filmed duration, lets the
// threads finish up to it, stops the capture, finishes the MP4, writes the
// mouse log beside it and hands the video over. Nothing filmed or an engine
// error throws the file away and answers a text.
Resultat<void> encoder_enregistrement(Tournage tournage, EffetsPartages effets, const EnregistrerVideo& enregistrer);

}  // namespace pixomare
