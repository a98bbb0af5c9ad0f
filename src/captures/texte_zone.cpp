/*
 * Reads the text of a zone traced on the selection overlay. lire_texte_selection first copies the
 * zone under the selection lock and closes the overlay. It then runs lire_texte_zone as a blocking
 * runtime task, which reads the text, stores the capture with it and remembers the zone. The
 * outcome becomes one error or info event, followed by the change event. A failed reading still
 * stores the zone, with an empty text.
 */
#include "captures/texte_zone.hpp"

#include <memory>
#include <optional>
#include <string>

#include "contexte/application.hpp"
#include "captures/derniere_zone.hpp"
#include "captures/etat_captures.hpp"
#include "captures/lecteur_chaud.hpp"
#include "captures/selection/fin_selection.hpp"
#include "captures/signaux.hpp"
#include "captures/stockage.hpp"
#include "captures/texte_image.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

// What the zone's reading takes from the selection, copied under its lock.
struct ZonePrise {
    std::shared_ptr<const ImageRgba> image;
    ContexteCapture contexte;
    std::optional<DerniereZone> zone;
};

// The trace number must match the latest trace, so a request for an older trace is refused rather
// than reading a newer image.
Resultat<ZonePrise> prendre_zone(EtatCaptures& etat, uint32_t trace) {
    auto selection = etat.selection.verrouiller();
    if (!selection) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**selection) return Erreur("La sélection est fermée.");
    const SelectionEnCours& s = ***selection;
    if (!s.image || s.dernier_trace != trace) return Erreur("Un tracé plus récent a été pris.");
    ZonePrise prise;
    prise.image = s.image;
    // A window picked during the selection takes precedence over the selection's own provenance
    // for the stored context.
    const ProvenanceCapture& p = s.fenetre_prise ? *s.fenetre_prise : s.provenance;
    prise.contexte = {p.ecran, p.titre, p.application, p.echelle};
    prise.zone = zone_tracee(s);
    return prise;
}

struct Issue {
    std::optional<std::string> erreur_lecture;
    std::optional<std::string> erreur_copie;
    size_t lignes = 0;
};

Resultat<Issue> lire_texte_zone(Application& app, ZonePrise prise) {
    Issue issue;
    // The warm recogniser: loading the models would cost more than the reading.
    auto lecteur = lecteur_texte_chaud(app);
    Resultat<std::string> texte =
        lecteur ? lire_texte_image(**lecteur, *prise.image, moteurs_lecture_texte(app)) : Erreur(lecteur.error());
    if (!texte) issue.erreur_lecture = texte.error();
    NouvelleCapture n;
    n.image = prise.image;
    n.contexte = prise.contexte;
    n.carte = true;
    // On failure an empty string is passed, so enregistrer_capture treats the text as known: it
    // copies nothing and does not wake the background reader.
    n.texte = texte ? *texte : std::string();
    // A failed store returns before the last zone is written.
    const auto stockee = PIX_ESSAYER(enregistrer_capture(app, std::move(n)));
    issue.erreur_copie = stockee.erreur_copie;
    if (prise.zone) ecrire_derniere_zone(app, *prise.zone);
    if (texte) issue.lignes = compter_lignes_non_vides(*texte);
    return issue;
}

}  // namespace

size_t compter_lignes_non_vides(std::string_view texte) {
    size_t n = 0;
    while (true) {
        const auto fin = texte.find('\n');
        std::string_view ligne = texte.substr(0, fin);
        // A "\r" is removed only when a line feed follows it. Example: "a\r\n\r\nb" splits into
        // "a", "" and "b", giving 2.
        if (fin != std::string_view::npos && !ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        if (!rogner(ligne).empty()) ++n;
        // An empty text is one empty line and gives 0. A trailing line feed leaves a final empty
        // line that is not counted.
        if (fin == std::string_view::npos) return n;
        texte.remove_prefix(fin + 1);
    }
}

Resultat<Reponse> lire_texte_selection(Application& app, uint32_t trace) {
    auto prise = PIX_ESSAYER(prendre_zone(app.etat<EtatCaptures>(), trace));
    // The overlay closes before the reading starts.
    quitter_selection(app);
    auto issue = app.runtime().attendre_bloquant([&] { return lire_texte_zone(app, std::move(prise)); });
    if (!issue) {
        signaler_erreur_capture(app, issue.error());
        return Erreur(issue.error());
    }
    // Only the first problem is reported, so a reading error hides a copy error. One line reads "1
    // ligne"; three read "3 lignes".
    if (issue->erreur_lecture) {
        signaler_erreur_capture(app, "Zone enregistrée, mais texte non lu : " + *issue->erreur_lecture);
    } else if (issue->erreur_copie) {
        signaler_erreur_capture(app, "Texte lu, mais pas copié : " + *issue->erreur_copie);
    } else if (issue->lignes == 0) {
        emettre_info_captures(app, "Aucun texte reconnu");
    } else if (issue->lignes == 1) {
        emettre_info_captures(app, "Texte copié (1 ligne)");
    } else {
        emettre_info_captures(app, "Texte copié (" + std::to_string(issue->lignes) + " lignes)");
    }
    annoncer_captures_changees(app);
    return JsonOrdonne(nullptr);
}

}  // namespace pixomare
