/*
 * Fake global shortcuts. Key registrations are stored as "modifiers:code" strings keyed by id, and
 * button grabs are replaced wholesale on each call. The two receivers are kept so that `presser`
 * and `cliquer` can deliver events as the system would. The single mutex `m` guards every method,
 * and the receivers run while it is held. Because `std::mutex` is not recursive, a receiver must
 * not call back into this object.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plateforme/raccourcis_globaux.hpp"

namespace pixomare::test {

// Global shortcuts as a test sets them: combinations another program
// holds, refusals, and presses and clicks delivered by hand.
class RaccourcisFaux final : public RaccourcisGlobaux {
public:
    void definir_recepteurs(RecepteurTouche touche, RecepteurBouton bouton) override {
        std::lock_guard g(m);
        m_touche = std::move(touche);
        m_bouton = std::move(bouton);
    }

    std::expected<void, RefusRaccourci> enregistrer_touche(uint32_t id, uint32_t modificateurs,
                                                           std::string_view code) override {
        std::lock_guard g(m);
        // For example, modifiers 3 with code "KeyS" give the key "3:KeyS".
        const std::string cle = std::to_string(modificateurs) + ":" + std::string(code);
        // `prises` is checked before `erreur_touche`, so a taken combination reports the "already
        // taken" refusal even when a general error is also set.
        if (prises.contains(cle)) return std::unexpected(RefusRaccourci{true, "déjà prise"});
        if (erreur_touche) return std::unexpected(RefusRaccourci{false, *erreur_touche});
        // Registering an id again overwrites its previous key.
        touches[id] = cle;
        return {};
    }
    Resultat<void> retirer_touche(uint32_t id) override {
        std::lock_guard g(m);
        if (!touches.erase(id)) return Erreur("raccourci inconnu");
        return {};
    }
    Resultat<void> saisir_boutons(std::span<const BoutonSaisi> b) override {
        std::lock_guard g(m);
        ++saisies;
        // The list is cleared before the refusal check, so a refused grab leaves no buttons held.
        // `saisies` counts refused calls too, and an empty span succeeds even when
        // `refuser_boutons` is set.
        boutons.clear();
        if (refuser_boutons && !b.empty()) return Erreur("bouton déjà pris par un autre programme");
        for (const auto& x : b) boutons.push_back(std::to_string(x.modificateurs) + ":" + std::to_string(x.bouton));
        return {};
    }
    Resultat<std::pair<int32_t, int32_t>> position_pointeur() override {
        std::lock_guard g(m);
        return pointeur;
    }

    // "3:KeyS" style keys of what is held now.
    std::set<std::string> touches_tenues() {
        std::lock_guard g(m);
        std::set<std::string> r;
        // The set collapses duplicates when two ids hold the same key.
        for (const auto& [id, cle] : touches) r.insert(cle);
        return r;
    }
    std::vector<std::string> boutons_tenus() {
        std::lock_guard g(m);
        return boutons;
    }
    std::optional<uint32_t> identifiant_de(const std::string& cle) {
        std::lock_guard g(m);
        // The map is ordered, so the lowest id holding this key is returned.
        for (const auto& [id, c] : touches)
            if (c == cle) return id;
        return std::nullopt;
    }
    void presser(uint32_t id) {
        std::lock_guard g(m);
        if (m_touche) m_touche(id, true);
    }
    void cliquer(uint32_t modificateurs, uint8_t bouton, bool enfonce) {
        std::lock_guard g(m);
        // The event carries the pointer position last set by `placer_pointeur`, or (0, 0) by
        // default.
        if (m_bouton) m_bouton(PressionBouton{modificateurs, bouton, enfonce, pointeur.first, pointeur.second});
    }
    void placer_pointeur(int32_t x, int32_t y) {
        std::lock_guard g(m);
        pointeur = {x, y};
    }

    std::mutex m;
    // The fake's methods read `prises`, `erreur_touche` and `refuser_boutons` under `m`.
    std::set<std::string> prises;
    std::optional<std::string> erreur_touche;
    bool refuser_boutons = false;
    int saisies = 0;

private:
    std::map<uint32_t, std::string> touches;
    std::vector<std::string> boutons;
    std::pair<int32_t, int32_t> pointeur{0, 0};
    RecepteurTouche m_touche;
    RecepteurBouton m_bouton;
};

}  // namespace pixomare::test
