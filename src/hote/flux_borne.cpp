/*
 * A GInputStream that forwards reads to base and reports the end once longueur bytes have gone
 * through: each read is cut to the bytes left, and only the bytes actually read are counted.
 * Closing it closes base, and finalizing it drops the reference to base.
 */
#include "hote/flux_borne.hpp"

#include <algorithm>

namespace {

struct PixFluxBorne {
    GInputStream parent;
    GInputStream* base;
    guint64 reste;
};
struct PixFluxBorneClass {
    GInputStreamClass parent_class;
};

GType pix_flux_borne_get_type();
#define PIX_FLUX_BORNE(o) (G_TYPE_CHECK_INSTANCE_CAST((o), pix_flux_borne_get_type(), PixFluxBorne))

G_DEFINE_TYPE(PixFluxBorne, pix_flux_borne, G_TYPE_INPUT_STREAM)

gssize lire(GInputStream* flux, void* tampon, gsize n, GCancellable* annulation, GError** erreur) {
    auto* f = PIX_FLUX_BORNE(flux);
    // With nothing left, returning 0 reports the end even if base has more.
    if (f->reste == 0) return 0;
    // For example, with 10 bytes left, a 4096-byte request reads at most 10; if base returns 6, 4
    // remain. An error's -1 passes through without touching reste.
    n = static_cast<gsize>(std::min<guint64>(n, f->reste));
    const gssize lu = g_input_stream_read(f->base, tampon, n, annulation, erreur);
    if (lu > 0) f->reste -= static_cast<guint64>(lu);
    return lu;
}

gboolean fermer(GInputStream* flux, GCancellable* annulation, GError** erreur) {
    return g_input_stream_close(PIX_FLUX_BORNE(flux)->base, annulation, erreur);
}

void finaliser(GObject* objet) {
    g_clear_object(&PIX_FLUX_BORNE(objet)->base);
    G_OBJECT_CLASS(pix_flux_borne_parent_class)->finalize(objet);
}

void pix_flux_borne_class_init(PixFluxBorneClass* classe) {
    G_OBJECT_CLASS(classe)->finalize = finaliser;
    G_INPUT_STREAM_CLASS(classe)->read_fn = lire;
    G_INPUT_STREAM_CLASS(classe)->close_fn = fermer;
}

void pix_flux_borne_init(PixFluxBorne* f) {
    f->base = nullptr;
    f->reste = 0;
}

}  // namespace

namespace pixomare {

// No reference is added: the new stream keeps the caller's reference to base.
GInputStream* flux_borne_nouveau(GInputStream* base, uint64_t longueur) {
    auto* f = PIX_FLUX_BORNE(g_object_new(pix_flux_borne_get_type(), nullptr));
    f->base = base;
    f->reste = longueur;
    return G_INPUT_STREAM(f);
}

}  // namespace pixomare
