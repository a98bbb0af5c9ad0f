/*
 * Fake known folders whose four getters return the public optionals as set; any left unset returns
 * nullopt, as d_execution does under ApplicationDeTest.
 */
#pragma once

#include "plateforme/dossiers.hpp"

namespace pixomare::test {

class DossiersFaux final : public DossiersConnus {
public:
    std::optional<std::filesystem::path> d_donnees, d_images, d_videos, d_execution;

    std::optional<std::filesystem::path> donnees() const override { return d_donnees; }
    std::optional<std::filesystem::path> images() const override { return d_images; }
    std::optional<std::filesystem::path> videos() const override { return d_videos; }
    std::optional<std::filesystem::path> execution() const override { return d_execution; }
};

}  // namespace pixomare::test
