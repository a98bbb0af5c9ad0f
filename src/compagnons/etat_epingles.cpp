/*
 * Helpers over the pin registry: recognising pin labels, taking an entry out of the map under its
 * lock, and finding the image file a pin should show.
 */
#include "compagnons/etat_epingles.hpp"

namespace pixomare {

bool est_label_epingle(std::string_view label) {
    // The label must be strictly longer than the prefix, so the bare prefix is not a pin label.
    return label.size() > PREFIXE_EPINGLE.size() && label.starts_with(PREFIXE_EPINGLE);
}

std::optional<Epingle> retirer_epingle(EtatEpingles& etat, std::string_view label) {
    auto g = etat.ouvertes.verrouiller();
    if (!g) return std::nullopt;
    auto& carte = **g;
    auto it = carte.find(std::string(label));
    if (it == carte.end()) return std::nullopt;
    // The entry is moved out before erasing, so the caller gets its fields while the map drops the
    // slot.
    Epingle e = std::move(it->second);
    carte.erase(it);
    return e;
}

}  // namespace pixomare

namespace pixomare {

std::filesystem::path chemin_image_epingle(const std::filesystem::path& rendu, const std::filesystem::path& dossier) {
    if (!rendu.has_filename()) return rendu;
    std::error_code ec;
    const auto etat = std::filesystem::status(rendu, ec);
    // Any status other than not found keeps the path. A missing file, or a failed status call,
    // turns to the `corbeille` namesake.
    if (!ec && etat.type() != std::filesystem::file_type::not_found) return rendu;
    return dossier / "corbeille" / rendu.filename();
}

}  // namespace pixomare
