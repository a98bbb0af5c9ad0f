/*
 * Builds the program's fixed description of itself: identity, update settings, content policy,
 * embedded pages and an icon drawn in code. creer_contexte runs generer_contexte on a thread of
 * its own with an 8 MiB stack. That thread writes its result straight into the caller's local
 * through the pointer argument, and the caller joins it before returning that local.
 */
#include "contexte/contexte.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "commun/saturation.hpp"
#include "politique_contrat.hpp"
#include "plateforme/programme.hpp"

#ifndef PIXOMARE_MAJ_POINT_ACCES
// The build can define both update settings; these values apply only when it does not.
#define PIXOMARE_MAJ_POINT_ACCES "https://maj.talvene.fr/pixomare/latest.json"
#endif
#ifndef PIXOMARE_MAJ_CLE_PUBLIQUE
#define PIXOMARE_MAJ_CLE_PUBLIQUE ""
#endif

namespace pixomare {
namespace {

// The 32x32 icon: a rounded violet square holding a white viewfinder ring.
ImageRgba dessiner_icone() {
    // Row-major RGBA, 4 bytes per pixel, starting all zero.
    ImageRgba img{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            // dx and dy are how far the pixel centre lies outside the central 20×20 square; within
            // 6.5 of that square the pixel is opaque, with a one-pixel soft edge. Pixel (0,0)
            // gives dx=dy=5.5 and coin≈7.78, so it is transparent; pixel (15,15) gives coin 0,
            // fully opaque.
            const double dx = std::max(0.0, std::abs(cx - 16.0) - 10.0);
            const double dy = std::max(0.0, std::abs(cy - 16.0) - 10.0);
            const double coin = std::sqrt(dx * dx + dy * dy);
            const double couverture = std::clamp(6.5 - coin, 0.0, 1.0);
            const double r = std::hypot(cx - 16.0, cy - 16.0);
            // Full white at radius 7, fading to nothing 1.6 away; the centre pixel, at r≈0.71,
            // keeps the plain colour.
            const double anneau = std::clamp(1.6 - std::abs(r - 7.0), 0.0, 1.0);
            // t runs from 1/64 at the top left to 63/64 at the bottom right, taking red from about
            // 93 to 151 and blue from about 230 to 200.
            const double t = (cx + cy) / 64.0;
            const double rouge = 92 + 60 * t, vert = 70 + 20 * t, bleu = 230 - 30 * t;
            uint8_t* p = &img.pixels[(static_cast<size_t>(y) * 32 + x) * 4];
            // Each channel moves toward 255 in proportion to anneau.
            p[0] = sature_arrondi<uint8_t>(rouge + (255 - rouge) * anneau);
            p[1] = sature_arrondi<uint8_t>(vert + (255 - vert) * anneau);
            p[2] = sature_arrondi<uint8_t>(bleu + (255 - bleu) * anneau);
            p[3] = sature_arrondi<uint8_t>(255 * couverture);
        }
    }
    return img;
}

ContexteApplication generer_contexte() {
    ContexteApplication c;
    c.identifiant = "fr.talvene.pixomare";
    c.nom_produit = "Pixomare";
    c.version = "0.24.0";
    c.description = "Pixomare, compagnon de capture d'ecran d'Talvene";
    c.icone = dessiner_icone();
    c.maj = {PIXOMARE_MAJ_POINT_ACCES, PIXOMARE_MAJ_CLE_PUBLIQUE, "passive"};
    // The web host adds its loopback media server's origin to media-src at
    // run time: WebKit plays video from http(s) only.
    for (const auto& [directive, sources] : POLITIQUE_CONTRAT) c.politique_contenu.emplace(directive, sources);
    c.pages = pages_embarquees();
    return c;
}

// Entry point for pthread_create; the caller reads the result only after the join.
void* executer_creation_contexte(void* sortie) {
    *static_cast<ContexteApplication*>(sortie) = generer_contexte();
    return nullptr;
}

}  // namespace

ContexteApplication creer_contexte() {
    ContexteApplication contexte;
    pthread_attr_t attributs;
    pthread_attr_init(&attributs);
    pthread_attr_setstacksize(&attributs, 8u * 1024 * 1024);
    pthread_t fil;
    if (pthread_create(&fil, &attributs, &executer_creation_contexte, &contexte) != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        // Without this thread the program cannot go on, so the process ends.
        terminer_processus(1);
    }
    pthread_setname_np(fil, "creer-contexte");
    pthread_attr_destroy(&attributs);
    pthread_join(fil, nullptr);
    return contexte;
}

}  // namespace pixomare
