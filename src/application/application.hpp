#pragma once

#include <functional>
#include <memory>

#include "application/contexte.hpp"
#include "application/etats.hpp"
#include "commun/runtime.hpp"
#include "plateforme/boucle.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/environnement.hpp"

namespace pixomare {

// The application handle every part of the program receives: its context,
// its managed states, the runtime and the platform services.
class Application {
public:
    Application(ContexteApplication contexte, Environnement& env, const DossiersConnus& dossiers, BouclePrincipale& boucle)
        : m_contexte(std::move(contexte)),
          m_env(env),
          m_dossiers(dossiers),
          m_boucle(boucle),
          m_runtime([&boucle](Runtime::Travail t) { boucle.poster(std::move(t)); }) {}

    const ContexteApplication& contexte() const { return m_contexte; }
    Environnement& environnement() const { return m_env; }
    const DossiersConnus& dossiers() const { return m_dossiers; }
    Runtime& runtime() { return m_runtime; }
    EtatsGeres& etats() { return m_etats; }
    template <class T>
    T& etat() const {
        return m_etats.obtenir<T>();
    }
    void quitter(int code) { m_boucle.quitter(code); }

    // A second launch hands over to this process: main thread only.
    void sur_seconde_instance() {
        if (m_sur_seconde) m_sur_seconde();
    }
    void definir_sur_seconde_instance(std::function<void()> fn) { m_sur_seconde = std::move(fn); }

private:
    ContexteApplication m_contexte;
    Environnement& m_env;
    const DossiersConnus& m_dossiers;
    BouclePrincipale& m_boucle;
    Runtime m_runtime;
    EtatsGeres m_etats;
    std::function<void()> m_sur_seconde;
};

}  // namespace pixomare
