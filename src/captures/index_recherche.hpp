#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

// "2025-03-07 07/03/2025 mars 2025": what a search by date finds.
std::string texte_jour(std::chrono::year_month_day date);

// The date words of a stored `cree_le`, "" when its first ten bytes are not
// a valid "%Y-%m-%d" date.
std::string jour_de_cree_le(std::string_view cree_le);

// Drops, creates and refills captures_fts from captures in one transaction.
Resultat<void> refaire_index_recherche(Base& base);

}  // namespace pixomare
