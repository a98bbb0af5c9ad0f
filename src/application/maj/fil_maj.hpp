#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace pixomare {

class Application;
struct ArretFilMaj;
struct EtatMajs;

inline constexpr std::chrono::seconds ATTENTE_PREMIERE_VERIFICATION{30};
inline constexpr std::chrono::seconds ATTENTE_ENTRE_VERIFICATIONS{86400};

// The schedule of the update thread: `verifier` 30 s after the start, then
// 24 h after the end of each check, for as long as `dormir` returns true
// (the real thread's always does).
void planifier_verifications(const std::function<bool(std::chrono::seconds)>& dormir,
                             const std::function<void()>& verifier);

// The update thread's body: checks on that schedule until `arret` says so,
// which the real process never does.
void verifier_maj_en_fond(Application& app, EtatMajs& etat, const std::shared_ptr<ArretFilMaj>& arret);
void executer_fil_maj(Application& app, EtatMajs& etat, std::shared_ptr<ArretFilMaj> arret);

// Starts the update thread, never joined; the process stops when it cannot.
void lancer_fil_maj(Application& app);

}  // namespace pixomare
