/*
 * Maps the user's locale environment to the recogniser's language model names. langues_voulues
 * takes the first set of LC_ALL, LC_MESSAGES and LANG, gives up on the C or POSIX locale, then
 * turns each LANGUAGE entry and finally that locale into a model name through code_de_locale,
 * dropping unknown and repeated ones. langues_choisies then keeps the installed names, with
 * English as the fallback.
 */
#include "plateforme/tesseract/langues_tesseract.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "plateforme/environnement.hpp"

namespace pixomare {
namespace {

struct Correspondance {
    std::string_view langue;  // ISO 639 code of a locale name
    std::string_view code;    // the recogniser's model name
};

// Several languages share one model: nb, nn and no all give "nor", and ajouter keeps it once. The
// lookup is linear.
constexpr Correspondance CORRESPONDANCES[] = {
    {"af", "afr"}, {"ar", "ara"}, {"az", "aze"}, {"be", "bel"}, {"bg", "bul"}, {"bn", "ben"}, {"br", "bre"},
    {"bs", "bos"}, {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"},
    {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fa", "fas"}, {"fi", "fin"},
    {"fr", "fra"}, {"ga", "gle"}, {"gl", "glg"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"},
    {"hy", "hye"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"ja", "jpn"}, {"ka", "kat"}, {"kk", "kaz"},
    {"ko", "kor"}, {"lb", "ltz"}, {"lt", "lit"}, {"lv", "lav"}, {"mk", "mkd"}, {"ms", "msa"}, {"mt", "mlt"},
    {"nb", "nor"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"}, {"oc", "oci"}, {"pl", "pol"}, {"pt", "por"},
    {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"}, {"sl", "slv"}, {"sq", "sqi"}, {"sr", "srp"}, {"sv", "swe"},
    {"ta", "tam"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
};

// "fr_FR.UTF-8@euro" → "fra"; Chinese picks its script from the territory.
std::optional<std::string> code_de_locale(std::string_view nom) {
    // Codeset and modifier go first: "sr_RS@latin" becomes "sr_RS", language "sr", territory "RS".
    nom = nom.substr(0, nom.find_first_of(".@"));
    const auto souligne = nom.find('_');
    const std::string_view langue = nom.substr(0, souligne);
    const std::string_view territoire = souligne == std::string_view::npos ? "" : nom.substr(souligne + 1);
    if (langue == "zh") {
        // zh_TW, zh_HK and zh_MO give chi_tra; zh_CN, zh_SG or a bare zh give chi_sim.
        const bool traditionnel = territoire == "TW" || territoire == "HK" || territoire == "MO";
        return std::string(traditionnel ? "chi_tra" : "chi_sim");
    }
    for (const auto& c : CORRESPONDANCES)
        if (c.langue == langue) return std::string(c.code);
    return std::nullopt;
}

// An empty name counts as neutral, so with none of the variables set no language is wanted.
bool est_locale_neutre(std::string_view nom) {
    nom = nom.substr(0, nom.find_first_of(".@"));
    return nom.empty() || nom == "C" || nom == "POSIX";
}

void ajouter(std::vector<std::string>& codes, std::string_view nom) {
    const auto code = code_de_locale(nom);
    if (code && std::find(codes.begin(), codes.end(), *code) == codes.end()) codes.push_back(*code);
}

}  // namespace

std::vector<std::string> langues_voulues(const Environnement& env) {
    std::string locale;
    // An empty value is skipped like an unset one; the first non-empty variable wins.
    for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto v = env.lire(nom); v && !v->empty()) {
            locale = *v;
            break;
        }
    }
    std::vector<std::string> codes;
    if (est_locale_neutre(locale)) return codes;
    // Entries are colon-separated; an empty one, as in "fr::de", maps to nothing. With
    // LANGUAGE="fr:en_GB" and LANG=de_DE.UTF-8 the result is fra, eng, deu.
    if (auto liste = env.lire("LANGUAGE")) {
        std::string_view reste = *liste;
        while (!reste.empty()) {
            const auto fin = reste.find(':');
            ajouter(codes, reste.substr(0, fin));
            reste = fin == std::string_view::npos ? std::string_view{} : reste.substr(fin + 1);
        }
    }
    ajouter(codes, locale);
    return codes;
}

std::vector<std::string> langues_choisies(const std::vector<std::string>& voulues,
                                          const std::vector<std::string>& installees) {
    auto installee = [&](const std::string& c) {
        return std::find(installees.begin(), installees.end(), c) != installees.end();
    };
    std::vector<std::string> choisies;
    for (const auto& c : voulues)
        if (installee(c)) choisies.push_back(c);
    // English is added only when no wanted code is installed, never alongside them.
    if (choisies.empty() && installee("eng")) choisies.push_back("eng");
    return choisies;
}

}  // namespace pixomare
