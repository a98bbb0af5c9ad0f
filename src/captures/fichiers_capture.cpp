/*
 * Writes and reads the files of a capture. Each write fills a temporary file beside its target and
 * then renames it into place: exclusively for a new source file, by replacement for the rendered
 * and thumbnail images. Failures become "Écriture de {p} impossible : {e}" texts.
 * creer_fichier_source names the source after the capture instant and steps one millisecond
 * forward while that name is taken. Both readers share one path that loads the whole file, checks
 * the PNG signature and decodes it.
 */
#include "captures/fichiers_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "captures/capture.hpp"
#include "captures/vignette.hpp"
#include "plateforme/fichier_provisoire.hpp"
#include "plateforme/png.hpp"

namespace pixomare {
namespace {

std::string ecriture_impossible(const std::filesystem::path& chemin, std::string_view cause) {
    return "Écriture de " + texte_chemin(chemin) + " impossible : " + std::string(cause);
}

}  // namespace

std::string nom_fichier_capture(Horloge::time_point instant) {
    return formater_local(instant, "%Y-%m/%Y%m%d-%H%M%S-%3f.png");
}

std::expected<void, EchecEcriture> ecrire_fichier(const std::filesystem::path& chemin, std::span<const uint8_t> octets,
                                                  Creation creation) {
    // A code of 0 from the failed call is reported as EIO, so the message always names a cause.
    // Only EEXIST sets existe_deja, which creer_fichier_source reads as "name taken, try the
    // next".
    const auto echec = [&](const EchecAppel& e) {
        const int code = e.code == 0 ? EIO : e.code;
        return std::unexpected(EchecEcriture{ecriture_impossible(chemin, cause_systeme(code)), code == EEXIST});
    };
    auto fichier = FichierProvisoire::creer(chemin);
    if (!fichier) return echec(fichier.error());
    if (auto r = fichier->ecrire(std::as_bytes(octets)); !r) return echec(r.error());
    // Exclusive placement fails with EEXIST when anything already lies at the path, so an earlier
    // capture is never overwritten.
    if (auto r = fichier->placer(creation == Creation::exclusive ? Placement::exclusif : Placement::remplacer); !r)
        return echec(r.error());
    return {};
}

Resultat<SourceEcrite> creer_fichier_source(const std::filesystem::path& dossier, Horloge::time_point instant,
                                            std::span<const uint8_t> png) {
    // One second of names before giving up.
    constexpr int ESSAIS = 1000;
    std::string dernier;
    // Each try moves the instant one millisecond on: if 20:15:30.123 is taken, .124 is tried next.
    // The instant returned is the one whose name was free, which may be later than the one passed
    // in.
    for (int essai = 0; essai < ESSAIS; ++essai, instant += std::chrono::milliseconds(1)) {
        std::string fichier = nom_fichier_capture(instant);
        const auto chemin = chemin_capture(dossier, fichier);
        std::error_code e;
        // Done on every try because a step of one millisecond can cross into the next month, and
        // so into a new month folder.
        std::filesystem::create_directories(chemin.parent_path(), e);
        if (e) return Erreur("Création de " + texte_chemin(chemin.parent_path()) + " impossible : " + cause_systeme(e));
        auto ecrit = ecrire_fichier(chemin, png, Creation::exclusive);
        if (ecrit) return SourceEcrite{instant, std::move(fichier)};
        // Any failure other than a taken name stops at once; only collisions move on to the next
        // name.
        if (!ecrit.error().existe_deja) return Erreur(ecrit.error().texte);
        dernier = texte_chemin(chemin);
    }
    return Erreur(dernier + " existe déjà : une capture ne s'écrase pas.");
}

Resultat<std::vector<uint8_t>> encoder_png_pour(const std::filesystem::path& chemin, const ImageRgba& image) {
    auto png = encoder_png(image);
    if (!png) return Erreur(ecriture_impossible(chemin, png.error()));
    return png;
}

Resultat<void> ecrire_png(const std::filesystem::path& chemin, const ImageRgba& image) {
    const auto png = PIX_ESSAYER(encoder_png_pour(chemin, image));
    if (auto r = ecrire_fichier(chemin, png, Creation::remplacer); !r) return Erreur(r.error().texte);
    return {};
}

Resultat<OctetsPartages> ecrire_rendu_vignette(const std::filesystem::path& dossier, std::string_view fichier,
                                               const ImageRgba& image, OctetsPartages png_image) {
    const auto chemin = chemin_capture(dossier, fichier);
    const auto rendu = chemin_derive(chemin, "rendu.png");
    const auto vignette = chemin_derive(chemin, "vignette.png");
    // With no PNG from the caller, the image is encoded here, and an encoder failure names the
    // rendered file's path.
    if (!png_image)
        png_image = std::make_shared<const std::vector<uint8_t>>(PIX_ESSAYER(encoder_png_pour(rendu, image)));
    // The thumbnail is the image itself, pixel for pixel, up to its size.
    OctetsPartages png_vignette = png_image;
    // An image whose longer side is at most VIGNETTE_COTE is its own thumbnail and shares the same
    // PNG bytes. Only a larger one is reduced and encoded separately.
    if (std::max(image.largeur, image.hauteur) > VIGNETTE_COTE) {
        auto reduite = reduire_vignette(image);
        if (!reduite) return Erreur(ecriture_impossible(vignette, reduite.error()));
        png_vignette = std::make_shared<const std::vector<uint8_t>>(PIX_ESSAYER(encoder_png_pour(vignette, *reduite)));
    }

    const auto echec = [](const std::filesystem::path& p, const EchecAppel& e) {
        return Erreur(ecriture_impossible(p, cause_systeme(e.code == 0 ? EIO : e.code)));
    };
    // Fills and finishes a temporary file but does not place it, so both files are complete on
    // disk before either is renamed.
    const auto preparer = [&](const std::filesystem::path& p,
                              const std::vector<uint8_t>& png) -> std::expected<FichierProvisoire, std::string> {
        auto f = FichierProvisoire::creer(p);
        if (!f) return echec(p, f.error());
        if (auto r = f->ecrire(std::as_bytes(std::span(png))); !r) return echec(p, r.error());
        if (auto r = f->terminer(); !r) return echec(p, r.error());
        return std::move(*f);
    };
    auto f_rendu = PIX_ESSAYER(preparer(rendu, *png_image));
    auto f_vignette = PIX_ESSAYER(preparer(vignette, *png_vignette));
    // The rendered image is renamed first, then the thumbnail.
    if (auto r = f_rendu.placer(Placement::remplacer); !r) return echec(rendu, r.error());
    if (auto r = f_vignette.placer(Placement::remplacer); !r) return echec(vignette, r.error());
    synchroniser_dossier(chemin.parent_path());
    return png_image;
}

void effacer_fichiers_capture(const std::filesystem::path& dossier, std::string_view fichier) {
    const auto chemin = chemin_capture(dossier, fichier);
    std::error_code e;
    // The same error code is reused and never read, so a missing file, such as a capture with no
    // mouse log, is passed over like any other failure.
    std::filesystem::remove(chemin, e);
    for (const char* extension : {"rendu.png", "vignette.png", "souris.json"})
        std::filesystem::remove(chemin_derive(chemin, extension), e);
}

namespace {

struct ImageLue {
    std::vector<uint8_t> octets;
    ImageRgba image;
};

// "Lecture de {p} impossible : {e}".
Resultat<ImageLue> lire_et_decoder(const std::filesystem::path& chemin) {
    const auto echec = [&](std::string_view cause) {
        return Erreur("Lecture de " + texte_chemin(chemin) + " impossible : " + std::string(cause));
    };
    FichierStdio f(std::fopen(chemin.c_str(), "rb"));
    if (!f) return echec(cause_systeme(errno));
    ImageLue lue;
    auto& octets = lue.octets;
    try {
        std::error_code e;
        // The size only reserves room up front; if it cannot be read, the loop still reads to the
        // end and grows the buffer as it goes.
        const auto taille = std::filesystem::file_size(chemin, e);
        if (!e) octets.reserve(static_cast<size_t>(taille));
        char tampon[65536];
        size_t n;
        while ((n = std::fread(tampon, 1, sizeof tampon, f.get())) > 0) octets.insert(octets.end(), tampon, tampon + n);
    } catch (const std::bad_alloc&) {
        return echec("mémoire insuffisante");
    }
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    if (std::ferror(f.get())) return echec(cause_systeme(errno));
    // A file without the PNG signature is refused with a format message before any decoding.
    if (!commence_comme_png(octets)) return echec("format d'image non reconnu");
    auto image = decoder_png(octets, std::numeric_limits<uint64_t>::max());
    if (!image) return echec(image.error());
    lue.image = std::move(*image);
    return lue;
}

}  // namespace

Resultat<ImageRgba> lire_image_fichier(const std::filesystem::path& chemin) {
    return std::move(PIX_ESSAYER(lire_et_decoder(chemin)).image);
}

// The bytes are returned only after they have decoded as an image.
Resultat<std::vector<uint8_t>> lire_png_fichier(const std::filesystem::path& chemin) {
    return std::move(PIX_ESSAYER(lire_et_decoder(chemin)).octets);
}

}  // namespace pixomare
