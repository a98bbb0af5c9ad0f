/*
 * Runs the program named by PIXOMARE_HOTE_ESSAI as a child process whose runtime and data folders
 * lie under d, connects through the control path there, and waits until each requested window's
 * page has run its test module. Tests then script windows through Pilote's calls. fenetre() sends
 * window operations to the captures_menu command of principale. arreter followed by a second
 * demarrer restarts the host on the same folders, so data written in one run can be checked in the
 * next. decoder_png turns a snapshot into RGBA pixels for colour checks.
 */
#pragma once

// The web host's test program as a process, driven through its control
// channel.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "outils/pilote.hpp"

namespace pixomare::test {

struct HoteEssai : Pilote {
    // Variables set over the usual test environment (DISPLAY of a private X server).
    std::map<std::string, std::optional<std::string>> env_en_plus;

    // fenetres: "label=page" opened at start, each waited for.
    explicit HoteEssai(const std::vector<std::string>& fenetres, const std::vector<std::string>& autres = {},
                       std::map<std::string, std::optional<std::string>> env = {})
        : env_en_plus(std::move(env)) {
        // Started from the body, after env_en_plus is set, so environnement() already sees the
        // extra variables.
        demarrer(fenetres, autres);
    }

    void demarrer(const std::vector<std::string>& fenetres, const std::vector<std::string>& autres = {}) {
        // Extra arguments come first, then one --fenetre pair per window.
        std::vector<std::string> args = autres;
        for (const auto& f : fenetres) {
            args.push_back("--fenetre");
            args.push_back(f);
        }
        p = std::make_unique<Processus>(PIXOMARE_HOTE_ESSAI, args, environnement(), d / "hote");
        connecter(d / "fr.talvene.pixomare.controle");
        if (!c) return;
        // The label is the text before '=': "pastille=essai.html" gives "pastille"; an entry with
        // no '=' is used whole.
        for (const auto& f : fenetres) attendre_page(f.substr(0, f.find('=')));
    }

    void arreter() {
        c.reset();
        p->signaler(SIGTERM);
        p->attendre(std::chrono::seconds(20));
    }

    std::map<std::string, std::optional<std::string>> environnement() const {
        std::map<std::string, std::optional<std::string>> env = {{"XDG_RUNTIME_DIR", d.chemin().string()},
                                                                 {"XDG_DATA_HOME", (d / "donnees").string()},
                                                                 {"PIXOMARE_INSTANCE", std::nullopt}};
        // Extra variables override the defaults key by key.
        for (const auto& [k, v] : env_en_plus) env[k] = v;
        return env;
    }

    // Waits until the window's page has run its module.
    void attendre_page(const std::string& label) {
        if (!c) return;
        // The page's test module sets window.essai.marque; on failure the host's error output is
        // printed with the message.
        EXPECT_TRUE(c->attendre_vrai(label, "return !!(window.essai && window.essai.marque)"))
            << "page of " << label << " not loaded\n"
            << p->sortie_erreur();
    }

    // A window operation through the test command bodies.
    Json fenetre(const Json& op) { return appeler("principale", "captures_menu", op); }
};

// A decoded snapshot, RGBA.
struct Image {
    uint32_t largeur = 0, hauteur = 0;
    std::vector<uint8_t> rgba;
    std::array<uint8_t, 4> pixel(uint32_t x, uint32_t y) const {
        // Row-major with 4 bytes a pixel, widened to size_t before multiplying: (200, 150) at
        // width 400 is (150*400+200)*4 = 240800.
        const size_t i = (static_cast<size_t>(y) * largeur + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

inline std::optional<Image> decoder_png(const std::vector<uint8_t>& octets) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, octets.data(), octets.size())) return std::nullopt;
    // Set after the header read, so libpng converts to RGBA and PNG_IMAGE_SIZE counts 4 bytes a
    // pixel.
    image.format = PNG_FORMAT_RGBA;
    Image i{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, i.rgba.data(), 0, nullptr)) return std::nullopt;
    return i;
}

}  // namespace pixomare::test
