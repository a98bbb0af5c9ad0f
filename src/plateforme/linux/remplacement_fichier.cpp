/*
 * Chains the steps of a provisional file: created beside the target with the mode, written, then
 * renamed over it; the first failure is returned as is, and the folder sync's result is ignored.
 */
#include "plateforme/linux/remplacement_fichier.hpp"

namespace pixomare {

std::expected<void, EchecAppel> remplacer_fichier(const std::filesystem::path& cible, std::span<const std::byte> octets,
                                                  mode_t mode, bool synchroniser) {
    auto fichier = FichierProvisoire::creer(cible, mode);
    if (!fichier) return std::unexpected(fichier.error());
    if (auto r = fichier->ecrire(octets); !r) return r;
    if (auto r = fichier->placer(Placement::remplacer); !r) return r;
    if (synchroniser) synchroniser_dossier(cible.parent_path());
    return {};
}

}  // namespace pixomare
