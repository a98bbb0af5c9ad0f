/*
 * Registers the selection overlay's commands with the dispatcher. Each handler reads and checks
 * its named arguments and calls a selection operation, then shapes the answer as JSON null, JSON
 * or raw bytes. Capturing, reading the loupe, moving the cursor and listing windows go through the
 * runtime's attendre_bloquant. The three opening commands are one template instantiated per
 * ModeSelection. The registration also covers the placeholder video command and the
 * scrolling-capture commands.
 */
#include "captures/selection/commandes_selection.hpp"

#include "contexte/application.hpp"
#include "captures/defilante/commande_defilante.hpp"
#include "captures/operations_etat.hpp"
#include "captures/selection/fenetres_selection.hpp"
#include "captures/selection/fin_selection.hpp"
#include "captures/selection/garde_zone.hpp"
#include "captures/selection/loupe.hpp"
#include "captures/selection/ouverture_selection.hpp"
#include "captures/selection/prise_zone.hpp"

namespace pixomare {
namespace {

// Answers JSON null once ouvrir_selection succeeds for the mode fixed at compile time.
template <ModeSelection M>
Resultat<Reponse> ouvrir(Application& app, const Arguments&, const AppelCommande&) {
    PIX_VERIFIER(ouvrir_selection(app, M));
    return JsonOrdonne(nullptr);
}

Resultat<ZoneCss> lire_zone(const Arguments& args) {
    // The zone must be an object with numeric x, y, largeur and hauteur. The first one that is
    // missing or not a number is named in the error.
    const Json zone = PIX_ESSAYER(args.valeur("zone"));
    if (!zone.is_object()) return Erreur(args.erreur("zone", "un objet {x, y, largeur, hauteur} attendu"));
    ZoneCss z;
    // Each key is paired with a pointer to its ZoneCss field, so one loop checks and fills all
    // four fields.
    for (auto [cle, champ] : {std::pair{"x", &z.x}, {"y", &z.y}, {"largeur", &z.largeur}, {"hauteur", &z.hauteur}}) {
        auto it = zone.find(cle);
        if (it == zone.end() || !it->is_number())
            return Erreur(args.erreur("zone", std::string("nombre « ") + cle + " » attendu"));
        *champ = it->get<double>();
    }
    return z;
}

Resultat<std::optional<uint64_t>> lire_indice(const Arguments& args) {
    const auto v = PIX_ESSAYER(args.valeur_optionnelle("fenetre"));
    // An absent or null window index means none. Otherwise the value must be an integer ≥ 0: 3
    // gives 3, while -1 and 2.5 both fail.
    if (!v || v->is_null()) return std::optional<uint64_t>{};
    if (v->is_number_unsigned()) return std::optional<uint64_t>(v->get<uint64_t>());
    if (v->is_number_integer() && v->get<int64_t>() >= 0)
        return std::optional<uint64_t>(static_cast<uint64_t>(v->get<int64_t>()));
    return Erreur(args.erreur("fenetre", "un entier positif ou null attendu"));
}

Resultat<Reponse> prendre(Application& app, const Arguments& args, const AppelCommande&) {
    // All four arguments are read before any capture work starts, so a bad argument fails without
    // taking anything.
    const ZoneCss zone = PIX_ESSAYER(lire_zone(args));
    const double facteur = PIX_ESSAYER(args.nombre("facteur"));
    const uint32_t trace = PIX_ESSAYER(args.u32("trace"));
    const auto fenetre = PIX_ESSAYER(lire_indice(args));
    return PIX_ESSAYER(
        app.runtime().attendre_bloquant([&] { return prendre_zone(app, zone, facteur, trace, fenetre); }));
}

Resultat<Reponse> loupe(Application& app, const Arguments&, const AppelCommande&) {
    const Loupe l = PIX_ESSAYER(app.runtime().attendre_bloquant([&app] { return lire_loupe(app); }));
    // The loupe goes back as raw bytes, not JSON.
    return Octets(l.begin(), l.end());
}

Resultat<Reponse> curseur(Application& app, const Arguments& args, const AppelCommande&) {
    const int32_t dx = PIX_ESSAYER(args.i32("dx")), dy = PIX_ESSAYER(args.i32("dy"));
    PIX_VERIFIER(app.runtime().attendre_bloquant([&app, dx, dy] { return deplacer_curseur(app, dx, dy); }));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> enregistrer(Application& app, const Arguments& args, const AppelCommande&) {
    Json formes = PIX_ESSAYER(args.valeur("formes"));
    auto rendu = PIX_ESSAYER(args.texte_optionnel("rendu"));
    // An absent epingler counts as false.
    const auto epingler = PIX_ESSAYER(args.booleen_optionnel("epingler"));
    return PIX_ESSAYER(enregistrer_selection(app, std::move(formes), std::move(rendu), epingler.value_or(false)));
}

}  // namespace

void enregistrer_commandes_selection(Aiguilleur& a) {
    a.enregistrer("captures_ouvrir_selection", ouvrir<ModeSelection::image>);
    a.enregistrer("captures_ouvrir_selection_texte", ouvrir<ModeSelection::texte>);
    a.enregistrer("captures_ouvrir_selection_video", ouvrir<ModeSelection::video>);
    a.enregistrer("captures_selection_infos",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      return PIX_ESSAYER(infos_selection(app));
                  });
    a.enregistrer("captures_selection_prete",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      PIX_VERIFIER(selection_prete(app));
                      return JsonOrdonne(nullptr);
                  });
    a.enregistrer("captures_selection_fenetres",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      return PIX_ESSAYER(app.runtime().attendre_bloquant([&app] { return fenetres_selection(app); }));
                  });
    a.enregistrer("captures_selection_loupe", loupe);
    a.enregistrer("captures_selection_curseur", curseur);
    a.enregistrer("captures_selection_prendre", prendre);
    // Answers the result of garder_zone as JSON; the trace argument must fit 32 bits.
    a.enregistrer("captures_selection_garder",
                  [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                      const uint32_t trace = PIX_ESSAYER(args.u32("trace"));
                      return JsonOrdonne(PIX_ESSAYER(garder_zone(app, trace)));
                  });
    a.enregistrer("captures_selection_enregistrer", enregistrer);
    a.enregistrer("captures_selection_jeter",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      PIX_VERIFIER(jeter_selection(app));
                      return JsonOrdonne(nullptr);
                  });
    a.enregistrer("captures_selection_annuler",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      // annuler ends the selection through terminer_selection, while jeter goes
                      // through jeter_selection.
                      PIX_VERIFIER(terminer_selection(app));
                      return JsonOrdonne(nullptr);
                  });
    a.enregistrer("captures_selection_ecran_entier",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      return PIX_ESSAYER(ecran_entier_selection(app));
                  });
    // Recording is not built yet: the overlay's video mode says so in its
    // error line rather than meeting an unknown command.
    a.enregistrer("video_demarrer", [](Application&, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
        return Erreur("Filmer une zone : pas encore disponible dans cette version.");
    });
    a.enregistrer("captures_selection_arreter",
                  [](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      // arreter_defilement reports no failure, so this command always answers
                      // null.
                      arreter_defilement(app);
                      return JsonOrdonne(nullptr);
                  });
    // The scrolling-capture commands are registered by their own module on the same dispatcher.
    enregistrer_commande_defilante(a);
}

}  // namespace pixomare
