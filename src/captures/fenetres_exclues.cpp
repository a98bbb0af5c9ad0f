#include "captures/fenetres_exclues.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "contexte/application.hpp"
#include "contexte/instance.hpp"

namespace pixomare {
namespace {

// Time for the windows beneath to repaint the uncovered area (their
// clients answer the exposure on their next frame) and for the toolkit to
// flush the unmap requests.
constexpr auto REPEINTE = std::chrono::milliseconds(120);

}  // namespace

std::vector<std::string_view> fenetres_exclues(bool exclure_compagnons) {
    std::vector<std::string_view> labels{"capture-selection", "video-dessin"};
    if (exclure_compagnons) labels.insert(labels.end(), {"pastille", "vignettes", "video-barre"});
    return labels;
}

FenetresMasquees FenetresMasquees::masquer(Application& app) {
    if (!app.fenetres()) return {&app, {}};
    const auto exclues = fenetres_exclues(exclure_des_captures(app.environnement()));
    auto cachees = app.runtime().sur_main([&app, &exclues] {
        std::vector<std::string> cachees;
        Fenetres* fenetres = app.fenetres();
        for (const auto label : exclues) {
            if (!fenetres->existe(label)) continue;
            auto visible = fenetres->visible(label);
            if (!visible || !*visible) continue;
            if (fenetres->cacher(label)) cachees.emplace_back(label);
        }
        return cachees;
    });
    if (!cachees.empty()) std::this_thread::sleep_for(REPEINTE);
    return {&app, std::move(cachees)};
}

FenetresMasquees::FenetresMasquees(FenetresMasquees&& a) noexcept
    : m_app(a.m_app), m_labels(std::exchange(a.m_labels, {})) {}

FenetresMasquees::~FenetresMasquees() {
    if (m_labels.empty()) return;
    // Posted, not waited for: the capture goes on while they come back.
    m_app->runtime().poster_main([app = m_app, labels = std::move(m_labels)] {
        Fenetres* fenetres = app->fenetres();
        if (!fenetres) return;
        for (const auto& label : labels)
            if (fenetres->existe(label)) (void)fenetres->montrer_sans_focus(label);
    });
}

}  // namespace pixomare
