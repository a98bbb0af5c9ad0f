/*
 * Manages the six capture shortcuts. Each slot holds a keyboard trigger, a mouse trigger or none,
 * and stores it in the settings as a small JSON object. Keyboard triggers are registered with the
 * X server one slot at a time, while mouse triggers are published to the mouse hook as a 16-bit
 * key. Table operations run under the captures state's lock, and events for the page are emitted
 * after that lock is released. A key press maps a registration id back to its slot, and the hook
 * then runs that slot's action.
 */
#include "captures/raccourcis.hpp"

#include <cstdio>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "contexte/reglages.hpp"
#include "captures/combinaisons.hpp"
#include "captures/ecran_entier.hpp"
#include "captures/lecture_texte.hpp"

namespace pixomare {
namespace {

// Indexed like NOMS_CASES: the settings key under which each slot's trigger is stored as JSON
// text.
constexpr std::array<std::string_view, 6> CLES_REGLAGES = {
    "captures_declencheur",       "captures_declencheur_secondaire", "captures_declencheur_derniere",
    "captures_declencheur_texte", "captures_declencheur_video",      "captures_declencheur_ecran"};

// Slot names as they appear in a duplicate refusal, in the same order.
constexpr std::array<std::string_view, 6> NOMS_DOUBLONS = {"principal",           "secondaire",  "de la dernière zone",
                                                           "du texte d'une zone", "de la vidéo", "de l'écran entier"};

constexpr const char* CROCHET_REFUSE = "Le serveur X refuse le crochet de la souris : ce raccourci ne marche pas.";

std::string_view nom_type(TypeDeclencheur t) {
    switch (t) {
        case TypeDeclencheur::clavier:
            return "clavier";
        case TypeDeclencheur::souris:
            return "souris";
        case TypeDeclencheur::aucun:
            return "aucun";
    }
    return "aucun";
}

// The inverse of nom_type; any other text, capitalised forms included, gives nothing.
std::optional<TypeDeclencheur> lire_type(std::string_view t) {
    if (t == "clavier") return TypeDeclencheur::clavier;
    if (t == "souris") return TypeDeclencheur::souris;
    if (t == "aucun") return TypeDeclencheur::aucun;
    return std::nullopt;
}

void ecrire_ligne(const std::string& texte) { std::fprintf(stderr, "%s\n", texte.c_str()); }

// A mouse trigger is unavailable whenever the X server refused the hook. A keyboard trigger is
// unavailable when it holds no registration, except while suspended, when missing registrations
// are expected and the slot still reads "enregistre". A slot of type "aucun" always reads
// "enregistre" with a null motif.
JsonOrdonne etat_case(const TableRaccourcis& table, size_t index, bool crochet_refuse) {
    const CaseRaccourci& c = table.cases[index];
    const Declencheur defaut = raccourci_par_defaut(index, table.dev);
    bool enregistre = true;
    JsonOrdonne motif = nullptr;
    if (c.declencheur.type == TypeDeclencheur::souris && crochet_refuse) {
        enregistre = false;
        motif = CROCHET_REFUSE;
    } else if (c.declencheur.type == TypeDeclencheur::clavier && !c.raccourci_enregistre && !table.suspendu) {
        enregistre = false;
        // A keyboard slot without a recorded reason keeps a null motif.
        if (c.motif) motif = *c.motif;
    }
    JsonOrdonne j = JsonOrdonne::object();
    j["type"] = nom_type(c.declencheur.type);
    j["combinaison"] = c.declencheur.combinaison;
    j["defautType"] = nom_type(defaut.type);
    j["defaut"] = defaut.combinaison;
    j["etat"] = enregistre ? "enregistre" : "indisponible";
    j["motif"] = motif;
    return j;
}

void emettre_raccourcis(Application& app, const JsonOrdonne& etats) {
    app.evenements().emettre("captures://raccourci", etats);
}

// What a slot starts; each only schedules its work.
void lancer_action(Application& app, const std::function<void(ModeSelection)>& lancer_capture, size_t index) {
    // Slots 0 and 1, and any index not listed, open the overlay in image mode.
    switch (index) {
        case 2:
            declencher_derniere_zone(app);
            break;
        case 3:
            lancer_capture(ModeSelection::texte);
            break;
        case 4:
            lancer_capture(ModeSelection::video);
            break;
        case 5:
            declencher_ecran_entier(app);
            break;
        default:
            lancer_capture(ModeSelection::image);
            break;
    }
}

}  // namespace

Declencheur raccourci_par_defaut(size_t index, bool dev) {
    // In dev, slot 0 defaults to Ctrl+Alt+Shift+S and every other slot defaults to none.
    if (dev) return index == 0 ? Declencheur{TypeDeclencheur::clavier, "Ctrl+Alt+Shift+S"} : Declencheur{};
    switch (index) {
        case 0:
            return {TypeDeclencheur::clavier, "Ctrl+Alt+S"};
        case 1:
            return {TypeDeclencheur::souris, "Alt+Bouton5"};
        case 2:
            return {TypeDeclencheur::clavier, "Ctrl+Alt+R"};
        case 3:
            return {TypeDeclencheur::clavier, "Ctrl+Alt+T"};
        case 4:
            return {TypeDeclencheur::clavier, "Ctrl+Alt+F"};
        case 5:
            return {TypeDeclencheur::clavier, "Ctrl+Alt+P"};
        default:
            return {};
    }
}

std::string declencheur_en_json(const Declencheur& d) {
    JsonOrdonne j = JsonOrdonne::object();
    j["type"] = nom_type(d.type);
    // A trigger of type "aucun" writes only its type, {"type":"aucun"}, which lire_declencheur
    // reads back as an empty trigger.
    if (d.type != TypeDeclencheur::aucun) j["combinaison"] = d.combinaison;
    return ecrire_json(j);
}

std::optional<Declencheur> lire_declencheur(std::string_view texte) {
    const auto j = lire_json_strict(texte);
    if (!j || !j->is_object()) return std::nullopt;
    const auto type = j->find("type");
    if (type == j->end() || !type->is_string()) return std::nullopt;
    const auto t = lire_type(type->get_ref<const std::string&>());
    if (!t) return std::nullopt;
    // A combination sent along with "aucun" is ignored.
    if (*t == TypeDeclencheur::aucun) return Declencheur{};
    const auto combinaison = j->find("combinaison");
    if (combinaison == j->end() || !combinaison->is_string()) return std::nullopt;
    return Declencheur{*t, combinaison->get<std::string>()};
}

// First publishes the slot's mouse key, then re-evaluates the hook, so a slot switched to keyboard
// or none stops firing on the mouse. After that, a keyboard combination is validated and
// registered; a failure is left in motif instead of being returned. An existing registration is
// not released here, so ecrire_raccourci calls rendre_raccourci first.
void enregistrer_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index) {
    CaseRaccourci& c = table.cases[index];
    c.motif.reset();
    if (c.declencheur.type == TypeDeclencheur::souris) {
        const auto s = valider_combinaison_souris(c.declencheur.combinaison);
        // The key is modifiers*256+button, so modifiers 2 with button 5 give 517. An invalid mouse
        // combination publishes 0.
        crochet.publier_cle(index, s ? static_cast<uint16_t>(s->modificateurs * 256 + s->bouton) : 0);
        crochet.reevaluer();
        return;
    }
    crochet.publier_cle(index, 0);
    crochet.reevaluer();
    if (c.declencheur.type == TypeDeclencheur::aucun) return;
    const auto k = valider_combinaison_clavier(c.declencheur.combinaison);
    if (!k) {
        // An invalid combination stays as the slot's trigger, with its reason, and is never
        // registered.
        c.motif = k.error();
        return;
    }
    const auto r = crochet.plateforme().enregistrer_touche(k->identifiant, k->modificateurs, k->touche);
    if (r) {
        c.raccourci_enregistre = RaccourciEnregistre{k->modificateurs, k->touche, k->identifiant};
        return;
    }
    const std::string affichee = forme_affichee(c.declencheur.combinaison);
    // A combination already held elsewhere gets its own message; any other refusal quotes the
    // platform's text.
    c.motif = r.error().deja_prise ? "Le serveur X refuse " + affichee + " : cette combinaison est déjà prise."
                                   : "Le serveur X refuse " + affichee + " : " + r.error().texte;
}

void rendre_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index) {
    auto& enregistre = table.cases[index].raccourci_enregistre;
    if (!enregistre) return;
    const uint32_t id = enregistre->identifiant;
    // The registration is forgotten before the server is asked. If the release fails, it is only
    // logged, and the slot is still free to register again.
    enregistre.reset();
    if (auto r = crochet.plateforme().retirer_touche(id); !r)
        ecrire_ligne("raccourci de capture non rendu au serveur X : " + r.error());
}

void suspendre_raccourcis(TableRaccourcis& table, CrochetSouris& crochet, bool suspendre) {
    if (suspendre) {
        // Suspending releases every key registration and pauses the hook, but keeps each slot's
        // trigger so that resuming can register it again.
        for (size_t i = 0; i < table.cases.size(); ++i) rendre_raccourci(table, crochet, i);
        crochet.suspendre(true);
        table.suspendu = true;
        return;
    }
    // Resuming while not suspended does nothing, so a repeated call never registers twice.
    if (!table.suspendu) return;
    table.suspendu = false;
    crochet.suspendre(false);
    // Only keyboard slots are registered again here; mouse slots depend on the hook, which was
    // just resumed.
    for (size_t i = 0; i < table.cases.size(); ++i)
        if (table.cases[i].declencheur.type == TypeDeclencheur::clavier) enregistrer_raccourci(table, crochet, i);
}

Resultat<std::string> ecrire_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index,
                                       const Declencheur& nouveau) {
    // Any change first ends a suspension, so the new trigger is really registered and checked.
    suspendre_raccourcis(table, crochet, false);
    const Declencheur accepte = PIX_ESSAYER(valider_declencheur(nouveau, index != 0));
    // A trigger equal to another slot's is refused, naming that slot. Setting slot 3 to slot 0's
    // trigger ends with "du raccourci principal.". Several slots may share "aucun".
    if (accepte.type != TypeDeclencheur::aucun)
        for (size_t i = 0; i < table.cases.size(); ++i)
            if (i != index && table.cases[i].declencheur == accepte)
                return Erreur("Cette combinaison est déjà celle du raccourci " + std::string(NOMS_DOUBLONS[i]) + ".");
    CaseRaccourci& c = table.cases[index];
    const Declencheur ancien = c.declencheur;
    c.declencheur = accepte;
    rendre_raccourci(table, crochet, index);
    enregistrer_raccourci(table, crochet, index);
    // When the new keyboard trigger cannot be registered, the old trigger is put back and
    // registered again, and the refusal's reason is returned.
    if (c.motif) {
        const std::string motif = *c.motif;
        rendre_raccourci(table, crochet, index);
        c.declencheur = ancien;
        enregistrer_raccourci(table, crochet, index);
        return Erreur(motif);
    }
    return declencheur_en_json(accepte);
}

JsonOrdonne etats_raccourcis(const TableRaccourcis& table, bool crochet_refuse) {
    JsonOrdonne j = JsonOrdonne::object();
    // The keys follow NOMS_CASES order, and the ordered JSON keeps that order.
    for (size_t i = 0; i < NOMS_CASES.size(); ++i) j[std::string(NOMS_CASES[i])] = etat_case(table, i, crochet_refuse);
    return j;
}

void preparer_raccourcis(Application& app, std::function<void(ModeSelection)> lancer_capture) {
    // Each hook callback runs lancer_action for the slot index it is given, using a copy of
    // lancer_capture.
    app.etats().enregistrer<CrochetSouris>(
        app.raccourcis_globaux(), [&app, lancer_capture](size_t index) { lancer_action(app, lancer_capture, index); });
}

void enregistrer_raccourcis_demarrage(Application& app) {
    std::array<std::string, 6> textes;
    // A missing setting reads as an empty text, which lire_declencheur rejects, so the slot keeps
    // its default.
    for (size_t i = 0; i < textes.size(); ++i) textes[i] = lire_reglage(app, CLES_REGLAGES[i]).value_or("");

    CrochetSouris& crochet = app.etat<CrochetSouris>();
    crochet.plateforme().definir_recepteurs(
        [&app](uint32_t id, bool enfoncee) {
            if (enfoncee) app.runtime().poster_main([&app, id] { traiter_raccourci_global(app, id, true); });
        },
        [&crochet](const PressionBouton& p) { crochet.procedure(p); });
    crochet.demarrer();

    const bool dev = app.etat<AppState>().dev;
    if (auto g = app.etat<EtatCaptures>().raccourcis.verrouiller()) {
        TableRaccourcis& table = **g;
        table.dev = dev;
        for (size_t i = 0; i < table.cases.size(); ++i) {
            Declencheur d = raccourci_par_defaut(i, dev);
            if (const auto lu = lire_declencheur(textes[i]))
                if (auto valide = valider_declencheur(*lu, i != 0)) d = *valide;
            // A trigger already used by an earlier slot falls back to none, so of two duplicates
            // the slot that comes first keeps it.
            if (d.type != TypeDeclencheur::aucun)
                for (size_t j = 0; j < i; ++j)
                    if (table.cases[j].declencheur == d) d = Declencheur{};
            table.cases[i].declencheur = d;
            enregistrer_raccourci(table, crochet, i);
        }
        // At startup, unavailability is only written to stderr, one line for each slot whose motif
        // is a text.
        const JsonOrdonne etats = etats_raccourcis(table, crochet.refuse());
        for (const auto& [nom, etat] : etats.items())
            if (etat["motif"].is_string())
                ecrire_ligne("raccourci indisponible au démarrage : " + etat["motif"].get<std::string>());
    }
    // The text reader starts even when the table's lock could not be taken.
    demarrer_lecture_texte(app);
}

void reprendre_raccourcis(Application& app) {
    auto* etat = app.etats().essayer<EtatCaptures>();
    auto* crochet = app.etats().essayer<CrochetSouris>();
    if (!etat || !crochet) return;
    JsonOrdonne etats;
    {
        auto g = etat->raccourcis.verrouiller();
        if (!g) return;
        suspendre_raccourcis(**g, *crochet, false);
        etats = etats_raccourcis(**g, crochet->refuse());
    }
    // The event is emitted after the lock is released.
    emettre_raccourcis(app, etats);
}

void traiter_raccourci_global(Application& app, uint32_t identifiant, bool enfoncee) {
    if (!enfoncee) return;
    std::optional<size_t> trouve;
    {
        // Registrations run with this lock held and may wait for the
        // platform: a press meanwhile is dropped rather than waited for.
        auto g = app.etat<EtatCaptures>().raccourcis.essayer();
        if (!g) return;
        for (size_t i = 0; i < (*g)->cases.size() && !trouve; ++i) {
            const auto& r = (*g)->cases[i].raccourci_enregistre;
            if (r && r->identifiant == identifiant) trouve = i;
        }
    }
    // The action is triggered outside the table's lock.
    if (trouve) app.etat<CrochetSouris>().declencher(*trouve);
}

Resultat<JsonOrdonne> regler_raccourci(Application& app, std::string_view nom_case, std::string_view type,
                                       std::string_view combinaison) {
    // index stays at 6 when the name matches no slot.
    size_t index = NOMS_CASES.size();
    for (size_t i = 0; i < NOMS_CASES.size(); ++i)
        if (NOMS_CASES[i] == nom_case) index = i;
    if (index == NOMS_CASES.size()) return Erreur("Case de raccourci inconnue : " + std::string(nom_case));
    const auto t = lire_type(type);
    if (!t) return Erreur("Type de raccourci inconnu : " + std::string(type));
    const Declencheur nouveau{*t, *t == TypeDeclencheur::aucun ? std::string() : std::string(combinaison)};

    auto& etat = app.etat<EtatCaptures>();
    auto& crochet = app.etat<CrochetSouris>();
    Declencheur ancien;
    Resultat<std::string> issue;
    JsonOrdonne etats;
    {
        auto g = etat.raccourcis.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        // The previous trigger is kept so it can be restored if storing the setting fails.
        ancien = (*g)->cases[index].declencheur;
        issue = ecrire_raccourci(**g, crochet, index, nouveau);
        etats = etats_raccourcis(**g, crochet.refuse());
    }
    // A refusal still emits the current statuses before returning its reason.
    if (!issue) {
        emettre_raccourcis(app, etats);
        return Erreur(issue.error());
    }
    // The table changes before the setting is written. If the write fails, the old trigger is set
    // back through ecrire_raccourci and that call's result is ignored.
    if (auto r = ecrire_reglage(app, CLES_REGLAGES[index], *issue); !r) {
        auto g = etat.raccourcis.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        (void)ecrire_raccourci(**g, crochet, index, ancien);
        return Erreur("Le raccourci n'a pas pu être enregistré, l'ancien est remis : " + r.error());
    }
    emettre_raccourcis(app, etats);
    // The statuses emitted and returned are the ones computed under the lock, before the setting
    // was written.
    return etats;
}

Resultat<JsonOrdonne> suspendre_raccourci(Application& app, bool suspendu) {
    auto& crochet = app.etat<CrochetSouris>();
    auto g = app.etat<EtatCaptures>().raccourcis.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    // Returns the statuses that result, read under the same lock.
    suspendre_raccourcis(**g, crochet, suspendu);
    return etats_raccourcis(**g, crochet.refuse());
}

Resultat<JsonOrdonne> etat_raccourcis(Application& app) {
    auto& crochet = app.etat<CrochetSouris>();
    auto g = app.etat<EtatCaptures>().raccourcis.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    return etats_raccourcis(**g, crochet.refuse());
}

}  // namespace pixomare
