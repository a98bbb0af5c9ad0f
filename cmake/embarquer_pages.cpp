// Build-time tool: writes a C++ source defining pages_embarquees() from
// every file below a folder. Usage: embarquer_pages <output.cpp> <folder>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string_view type_mime(std::string ext) {
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    };
    for (const auto& [e, t] : TYPES)
        if (ext == e) return t;
    return "application/octet-stream";
}

// Bytes as string-literal pieces: far lighter for the compiler than a
// brace list of numbers.
void ecrire_octets(std::ostream& sortie, const std::string& octets) {
    static constexpr char HEXA[] = "0123456789abcdef";
    sortie << "\"";
    for (size_t i = 0; i < octets.size(); ++i) {
        if (i > 0 && i % 64 == 0) sortie << "\"\n\"";
        const auto o = static_cast<unsigned char>(octets[i]);
        // Every byte is escaped, so no hex escape can run into the next.
        sortie << '\\' << 'x' << HEXA[o >> 4] << HEXA[o & 15];
    }
    sortie << "\"";
}

std::string litteral_cpp(std::string_view texte) {
    std::string s = "\"";
    for (char c : texte) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage : %s <sortie.cpp> <dossier>\n", argv[0]);
        return 2;
    }
    const fs::path sortie = argv[1], dossier = argv[2];
    std::vector<fs::path> fichiers;
    std::error_code e;
    if (fs::is_directory(dossier, e))
        for (const auto& entree : fs::recursive_directory_iterator(dossier))
            if (entree.is_regular_file()) fichiers.push_back(entree.path());
    std::sort(fichiers.begin(), fichiers.end());

    std::ostringstream code;
    code << "// Generated from " << dossier.string() << "; do not edit.\n"
         << "#include \"contexte/contexte.hpp\"\n\nnamespace pixomare {\nnamespace {\n\n";
    std::vector<std::pair<std::string, std::string>> entrees;
    for (size_t i = 0; i < fichiers.size(); ++i) {
        std::ifstream f(fichiers[i], std::ios::binary);
        const std::string octets((std::istreambuf_iterator<char>(f)), {});
        if (!f.good() && !f.eof()) {
            std::fprintf(stderr, "lecture impossible : %s\n", fichiers[i].c_str());
            return 1;
        }
        code << "constexpr char F" << i << "[] =\n";
        ecrire_octets(code, octets);
        code << ";\n\n";
        entrees.emplace_back("/" + fichiers[i].lexically_relative(dossier).generic_string(),
                             std::string(type_mime(fichiers[i].extension().string())));
    }
    code << "template <std::size_t N>\nstd::span<const uint8_t> octets(const char (&f)[N]) {\n"
         << "    return {reinterpret_cast<const uint8_t*>(f), N - 1};\n}\n\n}  // namespace\n\n"
         << "std::map<std::string, PageEmbarquee, std::less<>> pages_embarquees() {\n    return {\n";
    for (size_t i = 0; i < entrees.size(); ++i)
        code << "        {" << litteral_cpp(entrees[i].first) << ", {" << litteral_cpp(entrees[i].second)
             << ", octets(F" << i << ")}},\n";
    code << "    };\n}\n\n}  // namespace pixomare\n";

    // Rewritten only when it changes, so that an unchanged table is not compiled again.
    const std::string nouveau = code.str();
    std::ifstream ancien_f(sortie, std::ios::binary);
    const std::string ancien((std::istreambuf_iterator<char>(ancien_f)), {});
    if (ancien == nouveau) return 0;
    std::ofstream o(sortie, std::ios::binary | std::ios::trunc);
    o << nouveau;
    return o.good() ? 0 : 1;
}
