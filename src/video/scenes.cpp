/*
 * Lists, reads and offers in a menu the scenes stored in the scenes table. lire_scenes sorts rows
 * by whether their record parses and passes its checks. lire_scene loads one row by id, with a
 * text-kind check on every column. construire_menu_filmer turns an id-and-name list into menu
 * items whose action names carry the id.
 */
#include "video/scenes.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"

namespace pixomare {
namespace {

std::unexpected<std::string> erreur_base_scenes(const std::string& e) {
    return Erreur("Base des scènes illisible : " + e);
}

}  // namespace

Resultat<ListeScenes> lire_scenes(Application& app) {
    auto garde = app.etat<AppState>().base.verrouiller();
    if (!garde) return Erreur(BASE_INCOHERENTE);
    // Sorted by name in the query, so both lists keep name order.
    auto requete = (*garde)->preparer("SELECT id, nom, donnees FROM scenes ORDER BY nom");
    if (!requete) return Erreur(requete.error());
    ListeScenes liste;
    for (;;) {
        auto ligne = requete->pas();
        if (!ligne) return Erreur(ligne.error());
        // pas answers false once no row is left; a step error ends the listing with no partial
        // result.
        if (!*ligne) break;
        auto scene = std::pair{requete->entier(0), requete->texte(1)};
        // Each record is fully parsed only to sort it, so an unreadable one also writes its line
        // on stderr through analyser_donnees_scene.
        const bool lisible = analyser_donnees_scene(requete->texte(2)).has_value();
        (lisible ? liste.lisibles : liste.illisibles).push_back(std::move(scene));
    }
    return liste;
}

Resultat<SceneLue> lire_scene(Base& base, int64_t id) {
    auto requete = base.preparer("SELECT nom, donnees, maj FROM scenes WHERE id = ?1");
    if (!requete) return erreur_base_scenes(requete.error());
    requete->lier(1, id);
    const auto ligne = requete->pas();
    if (!ligne) return erreur_base_scenes(ligne.error());
    if (!*ligne) return Erreur("Cette scène n'existe plus.");
    // Every selected column must be of the kind named TEXTE, or the row is refused with that
    // column's index.
    constexpr int TEXTE = 3;
    for (int c = 0; c < 3; ++c)
        if (requete->genre(c) != TEXTE) return erreur_base_scenes("colonne " + std::to_string(c) + " non textuelle");
    // Columns 0 and 2 are nom and maj; donnees, column 1, is parsed next.
    SceneLue scene{id, requete->texte(0), requete->texte(2), {}};
    auto donnees = analyser_donnees_scene(requete->texte(1));
    // The message joins the scene's name to the reason from analyser_donnees_scene.
    if (!donnees) return Erreur("La scène « " + scene.nom + " » est illisible : " + donnees.error());
    scene.donnees = std::move(*donnees);
    return scene;
}

Resultat<SceneLue> tache_lire_scene(Verrou<Base>& base, int64_t id) {
    auto garde = base.verrouiller();
    if (!garde) return Erreur(BASE_INCOHERENTE);
    return lire_scene(**garde, id);
}

std::vector<ElementMenu> construire_menu_filmer(const std::vector<std::pair<int64_t, std::string>>& scenes) {
    // GTK menus read labels literally: no mnemonic escaping is needed.
    std::vector<ElementMenu> items{ElementMenu::action("video", "Une zone ou une fenêtre…"), ElementMenu::separateur()};
    // Action names look like "scene-12" for id 12, after the fixed "video" item and a separator.
    for (const auto& [id, nom] : scenes) items.push_back(ElementMenu::action("scene-" + std::to_string(id), nom));
    // With no scene, one placeholder item takes the place of the list.
    if (scenes.empty()) items.push_back(ElementMenu::action("scene-aucune", "Aucune scène enregistrée", false));
    return items;
}

}  // namespace pixomare
