#include "hote/politique.hpp"

namespace pixomare {

// Joins CSP directives into one "name sources; name sources" header, in the map's sorted key
// order, adding the media origin to media-src when given.
std::string politique_contenu(const std::map<std::string, std::string>& directives, std::string_view origine_media) {
    // Works on a copy, so the caller's map is left as it was.
    auto toutes = directives;
    if (!origine_media.empty()) {
        // Without a media-src entry, the entry starts from 'self' before the origin is appended;
        // an existing entry keeps its sources and gains the origin.
        auto it = toutes.try_emplace("media-src", "'self'").first;
        it->second += " ";
        it->second += origine_media;
    }
    std::string texte;
    for (const auto& [directive, sources] : toutes) {
        if (!texte.empty()) texte += "; ";
        texte += directive;
        texte += ' ';
        texte += sources;
    }
    return texte;
}

}  // namespace pixomare
