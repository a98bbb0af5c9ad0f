/*
 * Lets a thumbnail card be dragged out as a file. The command reads the capture and its thumbnail
 * on the blocking pool, then posts the drag to the main thread. It then waits, again on the
 * blocking pool, for the single outcome that the drag callback sends back through a shared
 * promise. The answer reports whether the file was dropped and how long the drag lasted.
 */
#include "compagnons/glisser_vignette.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "contexte/application.hpp"
#include "captures/capture.hpp"
#include "captures/fichiers_capture.hpp"
#include "commun/cause_systeme.hpp"

namespace pixomare {
namespace {

constexpr const char* GLISSER_IMPOSSIBLE = "Glisser impossible : ";

Resultat<std::vector<uint8_t>> lire_octets(const std::filesystem::path& chemin) {
    const auto echec = [](std::string cause) { return Erreur("Vignette illisible : " + std::move(cause)); };
    FichierStdio f(std::fopen(chemin.c_str(), "rb"));
    if (!f) return echec(cause_systeme(errno));
    std::vector<uint8_t> octets;
    try {
        // Reads in 64 KiB chunks until `fread` returns 0, which happens both at end of file and on
        // error; `ferror` below tells the two apart.
        uint8_t tampon[65536];
        size_t n;
        while ((n = std::fread(tampon, 1, sizeof tampon, f.get())) > 0) octets.insert(octets.end(), tampon, tampon + n);
    } catch (const std::bad_alloc&) {
        return echec("mémoire insuffisante");
    }
    // An error part-way through the file discards the bytes read so far.
    if (std::ferror(f.get())) return echec(cause_systeme(errno));
    return octets;
}

Resultat<Reponse> vignette_glisser(Application& app, const Arguments& args, const AppelCommande& appel) {
    const int64_t id = PIX_ESSAYER(args.id("id"));
    // The database lookup and the thumbnail read stay off the calling thread.
    auto glisse =
        PIX_ESSAYER(app.runtime().attendre_bloquant([&app, id] { return preparer_fichier_glisser(app, id); }));

    // The promise travels to the main-thread job and then to the drag callback; the future stays
    // with the waiting job.
    auto envoi = std::make_shared<std::promise<Resultat<FinGlisser>>>();
    auto attente = std::make_shared<std::future<Resultat<FinGlisser>>>(envoi->get_future());
    // The job alone keeps the sending end: dropped unrun, it closes the channel.
    auto partage = std::make_shared<FichierGlisse>(std::move(glisse));
    app.runtime().poster_main([&app, label = appel.label, partage, envoi = std::move(envoi)]() mutable {
        lancer_glisser(app.glisser_fichier(), label, std::move(*partage), std::move(envoi));
    });
    const FinGlisser fin =
        PIX_ESSAYER(app.runtime().attendre_bloquant([attente] { return attendre_glisser(*attente); }));
    JsonOrdonne reponse;
    reponse["depose"] = fin.depose;
    reponse["dureeMs"] = fin.duree_ms;
    return reponse;
}

}  // namespace

Resultat<FichierGlisse> preparer_fichier_glisser(Application& app, int64_t id) {
    const Capture capture = PIX_ESSAYER(lire_capture(app, id));
    FichierGlisse g;
    // A capture with a duration carries out its original file; an image carries out its rendered
    // one.
    g.fichier = capture.duree_ms ? capture.origine : capture.rendu;
    g.apercu = PIX_ESSAYER(lire_octets(capture.vignette));
    return g;
}

void lancer_glisser(GlisserFichier* source, const std::string& label, FichierGlisse glisse, EnvoiGlisser envoi) {
    const auto debut = std::chrono::steady_clock::now();
    // With no drag source, the outcome is sent at once, so the waiting side never hangs.
    if (!source) {
        envoi->set_value(Erreur(std::string(GLISSER_IMPOSSIBLE) + "aucun glisser de fichiers sur ce bureau"));
        return;
    }
    // The callback keeps its own copy of the promise pointer, which lives until the drag ends.
    // `debut` is copied in so the duration counts from here.
    source->glisser(label, glisse.fichier, std::move(glisse.apercu), [envoi, debut](Resultat<bool> r) {
        if (!r) return envoi->set_value(Erreur(GLISSER_IMPOSSIBLE + r.error()));
        const auto ecoule = std::chrono::steady_clock::now() - debut;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ecoule).count();
        // A duration that is not positive reports 0.
        envoi->set_value(FinGlisser{*r, ms > 0 ? static_cast<uint64_t>(ms) : 0});
    });
}

Resultat<FinGlisser> attendre_glisser(std::future<Resultat<FinGlisser>>& attente) {
    try {
        // `get` throws `future_error` when every promise holder is gone without setting a value;
        // any error value the drag set passes through unchanged.
        return attente.get();
    } catch (const std::future_error&) {
        return Erreur("Le glisser s'est interrompu.");
    }
}

void enregistrer_glisser_vignette(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("vignette_glisser", vignette_glisser);
}

}  // namespace pixomare
