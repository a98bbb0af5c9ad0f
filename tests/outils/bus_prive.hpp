#pragma once

// A session bus of the test's own, so that the watchers and items of tests
// running side by side never meet.
#include <memory>
#include <string>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

namespace pixomare::test {

class BusPrive {
public:
    BusPrive();
    ~BusPrive();
    // Empty when the daemon could not start.
    const std::string& adresse() const { return m_adresse; }

private:
    DossierTemp m_dossier;
    std::unique_ptr<Processus> m_demon;
    std::string m_adresse;
};

}  // namespace pixomare::test
