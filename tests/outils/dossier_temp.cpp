/*
 * Makes a fresh folder with mkdtemp under the system temp folder and deletes it recursively when
 * the object is destroyed.
 */
#include "outils/dossier_temp.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pixomare::test {

DossierTemp::DossierTemp() {
    std::string modele = (std::filesystem::temp_directory_path() / "pixomare-test-XXXXXX").string();
    if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
    m_chemin = modele;
}

DossierTemp::~DossierTemp() {
    std::error_code e;
    // Owner rights on the top folder are restored first, so remove_all can still enter it if a
    // test locked it; errors are ignored.
    std::filesystem::permissions(m_chemin, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, e);
    std::filesystem::remove_all(m_chemin, e);
}

}  // namespace pixomare::test
