#pragma once

#include <filesystem>

namespace pixomare {

// The pages' access to local files: nothing is served until a folder is
// granted, then every file below it (recursively).
class PorteeAsset {
public:
    virtual ~PorteeAsset() = default;
    virtual void autoriser_dossier(const std::filesystem::path& dossier) = 0;
};

}  // namespace pixomare
