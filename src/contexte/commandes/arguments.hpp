#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

// Named arguments of one command call, read one key at a time. A key that
// is missing (and not optional) or of the wrong kind gives the argument
// error, which names the key and the command; unread keys are ignored.
class Arguments {
public:
    Arguments(std::string_view commande, const Json& objet) : m_commande(commande), m_objet(objet) {}

    Resultat<int64_t> id(std::string_view cle) const;
    Resultat<std::vector<int64_t>> ids(std::string_view cle) const;
    Resultat<uint32_t> u32(std::string_view cle) const;
    Resultat<int32_t> i32(std::string_view cle) const;
    Resultat<double> nombre(std::string_view cle) const;
    Resultat<bool> booleen(std::string_view cle) const;
    Resultat<std::string> texte(std::string_view cle) const;
    // Any JSON value, present (null counts as present).
    Resultat<Json> valeur(std::string_view cle) const;

    // Optional: missing or null give nullopt.
    Resultat<std::optional<int64_t>> id_optionnel(std::string_view cle) const;
    Resultat<std::optional<uint32_t>> u32_optionnel(std::string_view cle) const;
    Resultat<std::optional<bool>> booleen_optionnel(std::string_view cle) const;
    Resultat<std::optional<std::string>> texte_optionnel(std::string_view cle) const;
    Resultat<std::optional<Json>> valeur_optionnelle(std::string_view cle) const;

    std::string erreur(std::string_view cle, std::string_view description) const;

private:
    const Json* trouver(std::string_view cle) const;
    std::string_view m_commande;
    const Json& m_objet;
};

}  // namespace pixomare
