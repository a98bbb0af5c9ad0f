#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "plateforme/environnement.hpp"

namespace pixomare {

// The user's entry that starts one program when the session opens. Errors
// are system error numbers (errno), which the caller words.
class EntreeDemarrage {
public:
    virtual ~EntreeDemarrage() = default;
    // The program the entry starts; none when there is no entry.
    virtual std::expected<std::optional<std::filesystem::path>, int> lire() const = 0;
    // Creates or replaces the entry, which then starts `programme` alone.
    virtual std::expected<void, int> ecrire(const std::filesystem::path& programme) = 0;
    // An entry already absent is no error.
    virtual std::expected<void, int> supprimer() = 0;
};

// The entry named `nom` among the session's autostart entries
// ($XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart).
std::unique_ptr<EntreeDemarrage> entree_demarrage_session(const Environnement& env, std::string_view nom);

}  // namespace pixomare
