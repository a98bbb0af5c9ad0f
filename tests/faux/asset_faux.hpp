/*
 * Fake asset scope that only appends each folder granted to the pages to a list under a mutex;
 * autorises returns a copy, so a test can read it while other threads keep granting.
 */
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "plateforme/asset.hpp"

namespace pixomare::test {

// Records every folder granted to the pages.
class AssetFaux final : public PorteeAsset {
public:
    void autoriser_dossier(const std::filesystem::path& dossier) override {
        std::lock_guard g(m_m);
        m_autorises.push_back(dossier);
    }
    std::vector<std::filesystem::path> autorises() {
        std::lock_guard g(m_m);
        return m_autorises;
    }

private:
    std::mutex m_m;
    std::vector<std::filesystem::path> m_autorises;
};

}  // namespace pixomare::test
