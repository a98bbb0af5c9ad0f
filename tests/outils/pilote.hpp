#pragma once

// A program under test, driven through its control channel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "outils/controle.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

namespace pixomare::test {

// The folder comes first: it outlives the process that works in it.
struct Pilote {
    DossierTemp d;
    std::unique_ptr<Processus> p;
    std::unique_ptr<ClientControle> c;

    // Connects to the program's control socket; a failure fails the test.
    void connecter(const std::filesystem::path& socket) {
        auto client = ClientControle::connecter(socket);
        if (!client) {
            ADD_FAILURE() << client.error() << "\n" << p->sortie_erreur();
            return;
        }
        c = std::move(*client);
    }

    // The script's JSON result; a failure fails the test and gives null.
    Json js(const std::string& label, const std::string& script) {
        if (!c) return Json();
        auto r = c->executer(label, script);
        if (!r) {
            ADD_FAILURE() << label << ": " << r.error()
                          << (p->attendre(std::chrono::milliseconds(0)) ? "\n" + p->sortie_erreur() : "");
            return Json();
        }
        return *r;
    }

    bool attendre(const std::string& label, const std::string& script,
                  std::chrono::milliseconds delai = std::chrono::seconds(20)) {
        return c && c->attendre_vrai(label, script, delai);
    }

    // Calls a command from the page of `label`: {"ok": answer} or {"erreur": rejection}.
    Json appeler(const std::string& label, const std::string& nom, const Json& args) {
        return js(label, "try { return { ok: await window.__PIXOMARE__.invoke(" + Json(nom).dump() + ", " +
                             args.dump() + ") ?? null }; } catch (e) { return { erreur: e }; }");
    }
};

}  // namespace pixomare::test
