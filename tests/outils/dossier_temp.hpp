#pragma once

#include <filesystem>

namespace pixomare::test {

// A fresh folder under the system temp folder, removed with its content.
class DossierTemp {
public:
    DossierTemp();
    ~DossierTemp();
    DossierTemp(const DossierTemp&) = delete;
    DossierTemp& operator=(const DossierTemp&) = delete;
    const std::filesystem::path& chemin() const { return m_chemin; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return m_chemin / p; }

private:
    std::filesystem::path m_chemin;
};

}  // namespace pixomare::test
