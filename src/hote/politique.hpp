#pragma once

#include <map>
#include <string>
#include <string_view>

namespace pixomare {

// The content-security-policy header from the context's directives;
// origine_media, when given, joins the media sources (the media server's
// port is only known at run time).
std::string politique_contenu(const std::map<std::string, std::string>& directives, std::string_view origine_media);

}  // namespace pixomare
