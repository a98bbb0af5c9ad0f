#pragma once

#include <expected>
#include <string>
#include <utility>

namespace pixomare {

// The error side is the French text a page shows unchanged.
template <class T>
using Resultat = std::expected<T, std::string>;

inline std::unexpected<std::string> Erreur(std::string texte) { return std::unexpected<std::string>(std::move(texte)); }

// "what failed" + " impossible : " + cause, the shape of most error texts.
inline std::unexpected<std::string> Echec(std::string_view quoi, std::string_view cause) {
    std::string texte;
    texte.reserve(quoi.size() + cause.size() + 16);
    texte.append(quoi).append(" impossible : ").append(cause);
    return std::unexpected<std::string>(std::move(texte));
}

}  // namespace pixomare

// Early return of the error; yields the value. GCC/Clang statement expression.
#define PIX_ESSAYER(expr)                                                            \
    ({                                                                               \
        auto&& pix_r_ = (expr);                                                      \
        if (!pix_r_) return std::unexpected<std::string>(std::move(pix_r_).error()); \
        std::move(pix_r_).value();                                                   \
    })

// Same for Resultat<void>.
#define PIX_VERIFIER(expr)                                                           \
    do {                                                                             \
        auto&& pix_r_ = (expr);                                                      \
        if (!pix_r_) return std::unexpected<std::string>(std::move(pix_r_).error()); \
    } while (0)
