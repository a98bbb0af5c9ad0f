#pragma once

#include <string>
#include <string_view>

namespace pixomare {

// Prefix of every page the host serves: scheme and host of our own origin.
inline constexpr std::string_view ORIGINE_PAGES = "pixomare://app";

// A page of ours, loaded from our scheme and host.
bool est_page_de_confiance(std::string_view uri);

// Where a frame of our windows may go: our pages, and the blank documents
// that inherit the origin of the page that made them.
bool navigation_permise(std::string_view uri);

// A fresh unguessable token (128 bits, hexadecimal).
std::string jeton_aleatoire();

}  // namespace pixomare
