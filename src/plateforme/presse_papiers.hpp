#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

// The system clipboard. Main thread only; each call replaces the whole
// content at once and returns. The error is the clipboard's own cause.
class PressePapiers {
public:
    virtual ~PressePapiers() = default;
    // UTF-8 text, whole and unchanged.
    virtual Resultat<void> copier_texte(std::string_view texte) = 0;
    // A PNG file's bytes, offered unchanged as an image. They are shared,
    // not copied, and kept as long as this program owns the clipboard.
    virtual Resultat<void> copier_png(std::shared_ptr<const std::vector<uint8_t>> png) = 0;
    // One existing file, offered as a file list; the content is emptied first
    // and stays empty when the file cannot be opened.
    virtual Resultat<void> copier_fichier(const std::filesystem::path& chemin) = 0;
    // The text, and with it, as a file list in the given order, the files
    // that can be opened, each by its final path. When none can be opened
    // the text alone is put and the error says so.
    virtual Resultat<void> copier_texte_et_fichiers(std::string_view texte,
                                                    const std::vector<std::filesystem::path>& chemins) = 0;
};

// The desktop's clipboard (GTK on X11); it needs the toolkit initialised
// before its first use.
std::unique_ptr<PressePapiers> creer_presse_papiers();

}  // namespace pixomare
