/*
 * Records pointer input for the recording's effects. ecouter_souris installs a receiver that times
 * each event from the recording start, makes it relative to the zone origin and pushes it into a
 * shared locked channel. recueillir_entrees later empties that channel, tracks the last position
 * and left button, and appends events to the journal, keeping moves only when they are far enough
 * apart in time.
 */
#include "video/entrees_effets.hpp"

#include <algorithm>

#include "video/horaire_images.hpp"

namespace pixomare {
namespace {

// Minimum gap, in seconds, between two journalled moves.
constexpr double ECART_MOUVEMENTS = 1.0 / 30.0;
constexpr uint8_t BOUGE = 0;

}  // namespace

Resultat<void> ecouter_souris(EtatEffets& effets, SourceEntreesSouris& source, HorlogeVideo horloge) {
    effets.debut = horloge.maintenant();
    // The receiver captures copies of the channel handle, start time and origin, and touches
    // nothing else of `effets`.
    auto recepteur = [canal = effets.souris, debut = effets.debut, origine = effets.origine_zone,
                      horloge = std::move(horloge)](const EntreeSouris& e) {
        EvenementSouris ev;
        // Clamped at 0, so an event timed before `debut` never gets a negative time.
        ev.t = std::max(0.0, secondes_depuis(debut, horloge.maintenant()));
        // Desktop coordinates are 16-bit in X and 32-bit here: 64-bit keeps
        // the difference exact whatever comes.
        ev.x = static_cast<float>(int64_t{e.position.x} - origine.x);
        ev.y = static_cast<float>(int64_t{e.position.y} - origine.y);
        ev.geste = static_cast<uint8_t>(e.geste);
        ev.bouton = static_cast<uint8_t>(e.bouton);
        canal->verrouiller_malgre_poison()->push_back(ev);
    };
    auto ecoute = source.ecouter(std::move(recepteur));
    if (!ecoute) return Erreur(ecoute.error());
    effets.ecoute = std::move(*ecoute);
    return {};
}

void recueillir_entrees(EtatEffets& effets) {
    std::vector<EvenementSouris> arrives;
    // The swap empties the channel under the lock, so the loop below runs without holding it.
    std::swap(arrives, *effets.souris->verrouiller_malgre_poison());
    for (const auto& e : arrives) {
        effets.x = e.x;
        effets.y = e.y;
        // While `dessin` is set, a geste 1 event is journalled as a move and does not change
        // bouton_gauche.
        if (e.geste == BOUGE || (e.geste == 1 && effets.dessin)) {
            // For example, moves at t = 0.000, 0.020 and 0.040 keep the first and the third: 0.020
            // is under 1/30 ≈ 0.033 after the last kept move, but 0.040 is not.
            const bool ecart = effets.journal.empty() || effets.journal.back().geste != BOUGE ||
                               !(e.t - effets.journal.back().t < ECART_MOUVEMENTS);
            if (ecart) {
                EvenementSouris bouge = e;
                bouge.geste = BOUGE;
                effets.journal.push_back(bouge);
            }
            continue;
        }
        effets.journal.push_back(e);
        // Only button 0 sets bouton_gauche: true on geste 1 and false on any other geste that
        // reaches here.
        if (e.bouton == 0) effets.bouton_gauche = e.geste == 1;
    }
}

}  // namespace pixomare
