#pragma once

#include <functional>
#include <memory>

namespace pixomare {

// The main thread's event loop.
class BouclePrincipale {
public:
    virtual ~BouclePrincipale() = default;
    // Runs until quitter(); returns the code given to quitter.
    virtual int executer() = 0;
    // Safe from any thread.
    virtual void quitter(int code) = 0;
    // Runs fn on the main thread, from any thread, never inline.
    virtual void poster(std::function<void()> fn) = 0;
    // Runs what is ready on the main thread without waiting, for a caller
    // on that thread that waits for workers after the loop has ended.
    virtual void servir() {}
};

std::unique_ptr<BouclePrincipale> creer_boucle_principale();

}  // namespace pixomare
