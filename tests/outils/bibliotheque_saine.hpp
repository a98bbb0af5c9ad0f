#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pixomare::test {

// What a crash must never leave in the library: a damaged database, a row
// without its three files, a file of ours without a row outside the bin, a
// temporary file, an empty or undecodable PNG, or an answered capture gone.
// Reads the database read-only; one line per fault, none when sound.
std::vector<std::string> defauts_bibliotheque(const std::filesystem::path& base, const std::filesystem::path& dossier,
                                              const std::set<int64_t>& repondues);

// The captures folder stored in the database's settings.
std::filesystem::path dossier_captures_de(const std::filesystem::path& base);

}  // namespace pixomare::test
