#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pixomare {

// A byte range, both ends included.
struct Plage {
    uint64_t debut = 0;
    uint64_t fin = 0;
    uint64_t longueur() const { return fin - debut + 1; }
};

struct PlageDemandee {
    enum class Genre { entiere, partielle, insatisfiable };
    Genre genre = Genre::entiere;
    Plage plage;
};

// Reads a Range header against a file of `taille` bytes. A header that is
// absent, malformed or asks for several ranges is ignored (the whole file is
// served, as a server may); a range that starts past the end cannot be met.
PlageDemandee lire_plage(std::optional<std::string_view> entete, uint64_t taille);

// A header value without the spaces and tabs HTTP allows around it.
std::string_view rogner_espaces(std::string_view s);

}  // namespace pixomare
