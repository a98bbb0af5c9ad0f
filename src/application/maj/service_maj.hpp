#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contexte/contexte.hpp"
#include "application/maj/manifeste.hpp"
#include "commun/resultat.hpp"
#include "plateforme/https.hpp"

namespace pixomare {

inline constexpr std::chrono::seconds DELAI_VERIFICATION{30};
inline constexpr std::chrono::seconds DELAI_TELECHARGEMENT{600};

// Checks the manifest and downloads verified release files, with the
// settings of the application context.
class Updater {
public:
    // Refuses an endpoint that is not HTTPS and a missing public key.
    static Resultat<Updater> creer(ClientHttps& client, const ReglagesMaj& reglages, std::string version_courante,
                                   std::chrono::seconds delai);

    // The offer for this machine, none when nothing newer exists.
    Resultat<std::optional<EnregistrementMaj>> verifier() const;

    // The release file, whole, once its signature matches the public key;
    // within the record's own delay.
    Resultat<std::vector<uint8_t>> telecharger(const EnregistrementMaj& enregistrement) const;

private:
    Updater(ClientHttps& client, ReglagesMaj reglages, std::string version, std::chrono::seconds delai)
        : m_client(&client), m_reglages(std::move(reglages)), m_version(std::move(version)), m_delai(delai) {}

    ClientHttps* m_client;
    ReglagesMaj m_reglages;
    std::string m_version;
    std::chrono::seconds m_delai;
};

}  // namespace pixomare
