/*
 * Decodes a PNG held in memory into an 8-bit RGBA image with libpng. decoder_png checks the
 * signature and lets lire_entete create the libpng structures, read the header and set the
 * conversions. It then checks the size against the caller's limit, allocates the pixels and row
 * pointers, and lets lire_pixels fill them. libpng errors land in sur_erreur, which stores the
 * message in the Lecture's Erreurs and jumps back to whichever reader is running; that reader
 * returns false and the stored message becomes the error. The Lecture destructor frees the libpng
 * structures on every path.
 */
#include <png.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "plateforme/png.hpp"

// The PNG reader (the writer is libdeflate's). libpng reports errors by
// longjmp. Every function that calls setjmp below holds only trivially
// destructible locals, and the C++ objects (buffers, row tables) live in
// the callers, which the jump never crosses.

namespace pixomare {
namespace {

constexpr const char* MEMOIRE = "mémoire insuffisante";
// Passed as the width and height limits so that libpng does not refuse large images itself;
// limite_octets is the bound that applies.
constexpr png_uint_32 SANS_LIMITE = 0x7fffffff;

struct Erreurs {
    // Filled before each jump. A fixed array keeps Erreurs trivially destructible.
    char message[256];
};

void sur_erreur(png_structp png, png_const_charp message) {
    auto* e = static_cast<Erreurs*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", message ? message : "erreur du codec PNG");
    // Does not return: control resumes at the active setjmp with a nonzero value.
    png_longjmp(png, 1);
}

// Warnings are ignored.
void sur_avertissement(png_structp, png_const_charp) {}

void noter(Erreurs* e, const char* message) { std::snprintf(e->message, sizeof e->message, "%s", message); }

// ---- reading ----

struct Entree {
    const uint8_t* octets;
    size_t taille;
    size_t position;
};

void lire_octets(png_structp png, png_bytep donnees, size_t n) {
    auto* s = static_cast<Entree*>(png_get_io_ptr(png));
    // Compares against the remaining bytes so that position + n cannot overflow. A short input
    // raises a libpng error instead of reading past the end.
    if (s->taille - s->position < n) png_error(png, "fichier PNG tronqué");
    std::memcpy(donnees, s->octets + s->position, n);
    s->position += n;
}

struct Lecture {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Erreurs erreurs{};
    Entree entree{};
    png_uint_32 largeur = 0, hauteur = 0;
    // The size of the rows as stored, before the RGBA conversions, times the height; limite_octets
    // is compared with this.
    uint64_t octets_propres = 0;
    size_t octets_ligne = 0;

    ~Lecture() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Header and transforms to 8-bit RGBA.
bool lire_entete(Lecture* l) {
    l->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &l->erreurs, sur_erreur, sur_avertissement);
    if (!l->png) {
        noter(&l->erreurs, MEMOIRE);
        return false;
    }
    l->info = png_create_info_struct(l->png);
    if (!l->info) {
        noter(&l->erreurs, MEMOIRE);
        return false;
    }
    // Any libpng error from here on comes back here and returns false.
    if (setjmp(png_jmpbuf(l->png))) return false;
    png_set_user_limits(l->png, SANS_LIMITE, SANS_LIMITE);
    png_set_read_fn(l->png, &l->entree, lire_octets);
    png_read_info(l->png, l->info);
    l->largeur = png_get_image_width(l->png, l->info);
    l->hauteur = png_get_image_height(l->png, l->info);
    // png_get_rowbytes still reflects the file's own format here, because no transform has been
    // applied yet.
    l->octets_propres = static_cast<uint64_t>(png_get_rowbytes(l->png, l->info)) * l->hauteur;

    const int type = png_get_color_type(l->png, l->info);
    const int profondeur = png_get_bit_depth(l->png, l->info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(l->png);
    if (type == PNG_COLOR_TYPE_GRAY && profondeur < 8) png_set_expand_gray_1_2_4_to_8(l->png);
    if (png_get_valid(l->png, l->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(l->png);
    if (profondeur == 16) png_set_scale_16(l->png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(l->png);
    // Images without alpha get an opaque fourth byte. With tRNS, the alpha comes from
    // png_set_tRNS_to_alpha instead.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(l->png, l->info, PNG_INFO_tRNS))
        png_set_filler(l->png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run every interlace pass itself.
    png_set_interlace_handling(l->png);
    png_read_update_info(l->png, l->info);
    // This is the row size after the transforms, checked below to be 4 bytes per pixel.
    l->octets_ligne = png_get_rowbytes(l->png, l->info);
    return true;
}

bool lire_pixels(Lecture* l, png_bytepp lignes) {
    if (setjmp(png_jmpbuf(l->png))) return false;
    png_read_image(l->png, lignes);
    // Consumes the chunks that follow the image data.
    png_read_end(l->png, nullptr);
    return true;
}

}  // namespace

bool commence_comme_png(std::span<const uint8_t> octets) {
    return octets.size() >= 8 && png_sig_cmp(octets.data(), 0, 8) == 0;
}

Resultat<ImageRgba> decoder_png(std::span<const uint8_t> octets, uint64_t limite_octets) {
    if (!commence_comme_png(octets)) return Erreur("ce n'est pas une image PNG");
    Lecture l;
    l.entree = {octets.data(), octets.size(), 0};
    if (!lire_entete(&l)) return Erreur(l.erreurs.message);
    if (l.octets_propres > limite_octets)
        return Erreur("image de " + std::to_string(l.largeur) + " x " + std::to_string(l.hauteur) +
                      " trop grande pour la mémoire permise");
    // Confirms that the transforms produced 8-bit RGBA, which the row pointers below assume.
    if (l.octets_ligne != 4ull * l.largeur) return Erreur("conversion en RGBA impossible");
    ImageRgba image;
    image.largeur = l.largeur;
    image.hauteur = l.hauteur;
    std::vector<png_bytep> lignes;
    try {
        // resize throws length_error for a size beyond what the vector can hold; both failures are
        // reported as lack of memory.
        image.pixels.resize(image.octets());
        lignes.resize(l.hauteur);
    } catch (const std::bad_alloc&) {
        return Erreur(MEMOIRE);
    } catch (const std::length_error&) {
        return Erreur(MEMOIRE);
    }
    // Each row pointer points into the single pixel buffer at y times the row size.
    for (uint64_t y = 0; y < l.hauteur; ++y) lignes[y] = image.pixels.data() + y * l.octets_ligne;
    if (!lire_pixels(&l, lignes.data())) return Erreur(l.erreurs.message);
    return image;
}

}  // namespace pixomare
