/*
 * Keeps a program in the session's autostart folder as a desktop entry file named after the entry.
 * entree_demarrage_session picks the folder from XDG_CONFIG_HOME or HOME. The object then reads
 * the program back from the Exec key, writes a fresh file with Type, Name and Exec, or deletes the
 * file. With no usable folder, every operation fails with ENOENT.
 */
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "commun/texte.hpp"
#include "plateforme/entree_demarrage.hpp"
#include "plateforme/linux/ligne_exec.hpp"
#include "plateforme/linux/remplacement_fichier.hpp"

namespace pixomare {
namespace {

// Escapes of a string value; a leading blank would otherwise be trimmed.
std::string valeur_chaine(std::string_view texte) {
    // Example: a leading space followed by a, a tab and b becomes \sa\tb. Only the first
    // character's space is escaped.
    std::string sortie;
    for (size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '\\')
            sortie += "\\\\";
        else if (c == '\n')
            sortie += "\\n";
        else if (c == '\t')
            sortie += "\\t";
        else if (c == '\r')
            sortie += "\\r";
        else if (c == ' ' && i == 0)
            sortie += "\\s";
        else
            sortie += c;
    }
    return sortie;
}

class EntreeDemarrageXdg final : public EntreeDemarrage {
public:
    EntreeDemarrageXdg(std::optional<std::filesystem::path> dossier, std::string nom)
        : m_dossier(std::move(dossier)), m_nom(std::move(nom)) {}

    std::expected<std::optional<std::filesystem::path>, int> lire() const override {
        const auto fichier = fichier_entree();
        if (!fichier) return std::unexpected(fichier.error());
        std::ifstream f(*fichier, std::ios::binary);
        if (!f) {
            std::error_code e;
            // A missing file means there is no entry. Any other failure to open is an error, EIO
            // when the file system gave no code.
            if (!std::filesystem::exists(*fichier, e) && !e) return std::optional<std::filesystem::path>();
            return std::unexpected(e ? e.value() : EIO);
        }
        std::string ligne;
        bool dans_groupe = false;
        while (std::getline(f, ligne)) {
            const std::string_view l = rogner_espaces_tabulations(ligne);
            if (l.empty() || l.front() == '#') continue;
            if (l.front() == '[') {
                // Any other group header ends the Desktop Entry group, so keys under it are
                // skipped.
                dans_groupe = l == "[Desktop Entry]";
                continue;
            }
            const auto egal = l.find('=');
            // Key and value are trimmed, so "Exec = prog" counts; the first Exec in the group
            // decides.
            if (!dans_groupe || egal == std::string_view::npos ||
                rogner_espaces_tabulations(l.substr(0, egal)) != "Exec")
                continue;
            const auto programme = programme_de_ligne_exec(rogner_espaces_tabulations(l.substr(egal + 1)));
            if (!programme) return std::unexpected(programme.error());
            return std::optional<std::filesystem::path>(*programme);
        }
        // A file without Exec in its Desktop Entry group is invalid.
        return std::unexpected(EINVAL);
    }

    std::expected<void, int> ecrire(const std::filesystem::path& programme) override {
        const auto fichier = fichier_entree();
        if (!fichier) return std::unexpected(fichier.error());
        // ligne_exec turns the program path into an Exec value and may refuse it.
        const auto exec = ligne_exec(programme.native());
        if (!exec) return std::unexpected(exec.error());
        std::error_code e;
        // The autostart folder may not exist yet.
        std::filesystem::create_directories(fichier->parent_path(), e);
        if (e) return std::unexpected(e.value());
        const std::string texte =
            "[Desktop Entry]\nType=Application\nName=" + valeur_chaine(m_nom) + "\nExec=" + *exec + "\n";
        // The whole file is replaced with mode 0644; lire later reads the Exec key written here.
        if (auto r = remplacer_fichier(*fichier, std::as_bytes(std::span(texte)), 0644, false); !r)
            return std::unexpected(r.error().code);
        return {};
    }

    std::expected<void, int> supprimer() override {
        const auto fichier = fichier_entree();
        if (!fichier) return std::unexpected(fichier.error());
        // Deleting an entry that does not exist succeeds.
        if (::unlink(fichier->c_str()) != 0 && errno != ENOENT) return std::unexpected(errno);
        return {};
    }

private:
    std::expected<std::filesystem::path, int> fichier_entree() const {
        if (!m_dossier) return std::unexpected(ENOENT);
        return *m_dossier / (m_nom + ".desktop");
    }

    std::optional<std::filesystem::path> m_dossier;
    std::string m_nom;
};

// Relative values are ignored, as the base-directory rules say.
std::optional<std::filesystem::path> dossier_absolu(const Environnement& env, std::string_view nom) {
    const auto valeur = env.lire(nom);
    if (!valeur || valeur->empty() || valeur->front() != '/') return std::nullopt;
    return std::filesystem::path(*valeur);
}

}  // namespace

// Only absolute values count. A relative XDG_CONFIG_HOME falls back to HOME, and with neither the
// entry has no folder.
std::unique_ptr<EntreeDemarrage> entree_demarrage_session(const Environnement& env, std::string_view nom) {
    std::optional<std::filesystem::path> dossier;
    if (auto config = dossier_absolu(env, "XDG_CONFIG_HOME"))
        dossier = *config / "autostart";
    else if (auto maison = dossier_absolu(env, "HOME"))
        dossier = *maison / ".config" / "autostart";
    return std::make_unique<EntreeDemarrageXdg>(std::move(dossier), std::string(nom));
}

}  // namespace pixomare
