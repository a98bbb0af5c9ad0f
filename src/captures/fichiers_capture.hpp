#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commun/cause_systeme.hpp"
#include "commun/image.hpp"
#include "commun/resultat.hpp"
#include "commun/temps.hpp"

namespace pixomare {

// A stdio file closed when its owner goes; errors at that close are lost,
// so a writer closes by hand to check them.
struct FermerFichier {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FichierStdio = std::unique_ptr<std::FILE, FermerFichier>;

// "2026-12/20261214-201530-123.png": the capture instant in local time.
std::string nom_fichier_capture(Horloge::time_point instant);

enum class Creation {
    remplacer,  // create, or put in place of an existing file
    exclusive,  // fail when anything exists at the path
};

struct EchecEcriture {
    std::string texte;  // "Écriture de {p} impossible : {e}"
    bool existe_deja = false;
};

// Writes bytes under a temporary name beside the path, flushes them to disk
// and renames them into place: the path holds the old file or the whole new
// one, never a part. A failure leaves nothing new behind.
std::expected<void, EchecEcriture> ecrire_fichier(const std::filesystem::path& chemin, std::span<const uint8_t> octets,
                                                  Creation creation);

struct SourceEcrite {
    // The instant whose name was free: the capture's own from then on.
    Horloge::time_point instant;
    std::string fichier;
};

// Writes a new capture's source file, created exclusively: a name already
// taken (two stores in the same millisecond, or a stray file) moves on to
// the next millisecond, and no existing file is ever touched.
Resultat<SourceEcrite> creer_fichier_source(const std::filesystem::path& dossier, Horloge::time_point instant,
                                            std::span<const uint8_t> png);

// PNG of the image at the path, created or replaced.
Resultat<void> ecrire_png(const std::filesystem::path& chemin, const ImageRgba& image);

// "Écriture de {p} impossible : {e}" when the codec refuses the image.
Resultat<std::vector<uint8_t>> encoder_png_pour(const std::filesystem::path& chemin, const ImageRgba& image);

using OctetsPartages = std::shared_ptr<const std::vector<uint8_t>>;

// The rendered image, then the thumbnail image, beside the capture's file;
// yields the rendered image's PNG as written. png_image: the image already
// encoded, when the caller has it. Both are complete on disk before either
// is renamed into place, then the folder is flushed: after a failure the
// previous pair is untouched.
Resultat<OctetsPartages> ecrire_rendu_vignette(const std::filesystem::path& dossier, std::string_view fichier,
                                               const ImageRgba& image, OctetsPartages png_image = nullptr);

// Removes the capture's file and its rendered image, thumbnail image and
// mouse log, ignoring every failure.
void effacer_fichiers_capture(const std::filesystem::path& dossier, std::string_view fichier);

// Any image file the program reads, its format recognised from its content,
// as 8-bit RGBA; "Lecture de {p} impossible : {e}".
Resultat<ImageRgba> lire_image_fichier(const std::filesystem::path& chemin);
// The bytes of such a file, once checked to read as an image; same errors.
Resultat<std::vector<uint8_t>> lire_png_fichier(const std::filesystem::path& chemin);

}  // namespace pixomare
