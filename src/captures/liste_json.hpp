#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "captures/capture.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

// The JSON array of a list of records, in the list's order.
JsonOrdonne ecrire_captures_json(const std::vector<Capture>& captures);

// Writes listing rows (the COLONNES_CAPTURE columns) straight from the
// statement as their records' compact JSON text: byte for byte what
// ecrire_capture_json writes for lire_ligne_capture's record, without
// building it. Errors are lire_ligne_capture's.
class EcrivainListe {
public:
    explicit EcrivainListe(const std::filesystem::path& dossier);
    Resultat<void> ecrire(const Requete& ligne, std::string& sortie);

private:
    std::string m_dossier;
    // Reused from row to row.
    std::string m_origine, m_derive;
};

}  // namespace pixomare
