/*
 * Event sink fake that logs each emission, whether broadcast or aimed at one window label, in call
 * order under a mutex.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "plateforme/evenements.hpp"

namespace pixomare::test {

struct EvenementEmis {
    std::string cible;  // "" for every window
    std::string nom;
    JsonOrdonne charge;
};

class EvenementsFaux final : public Evenements {
public:
    void emettre(std::string_view nom, const JsonOrdonne& charge) override {
        std::lock_guard g(m_m);
        m_emis.push_back({"", std::string(nom), charge});
    }
    void emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) override {
        std::lock_guard g(m_m);
        m_emis.push_back({std::string(label), std::string(nom), charge});
    }
    // Returns a copy, so assertions can run while other threads still emit.
    std::vector<EvenementEmis> emis() {
        std::lock_guard g(m_m);
        return m_emis;
    }
    size_t compter(std::string_view nom) {
        std::lock_guard g(m_m);
        size_t n = 0;
        // Counts by name across both broadcast and targeted events; the comparison adds as 0 or 1.
        for (const auto& e : m_emis) n += e.nom == nom;
        return n;
    }

private:
    std::mutex m_m;
    std::vector<EvenementEmis> m_emis;
};

}  // namespace pixomare::test
