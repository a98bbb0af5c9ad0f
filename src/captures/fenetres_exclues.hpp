#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pixomare {

class Application;

// Labels of our windows that a still capture must not show: the overlay
// and the drawing layer always, the pill, the thumbnail stack and the
// recording bar unless demo mode shows them.
std::vector<std::string_view> fenetres_exclues(bool exclure_compagnons);

// X11 cannot leave a window out of a screen copy, so the excluded windows
// that are on screen are hidden for the copy and shown again (without the
// focus) when this goes out of scope. Hiding waits for the main thread and
// then for the desktop to repaint what they covered: call it from the
// blocking pool, with no lock held.
class FenetresMasquees {
public:
    static FenetresMasquees masquer(Application& app);
    FenetresMasquees(FenetresMasquees&& autre) noexcept;
    FenetresMasquees& operator=(FenetresMasquees&&) = delete;
    FenetresMasquees(const FenetresMasquees&) = delete;
    ~FenetresMasquees();

    const std::vector<std::string>& labels() const { return m_labels; }

private:
    FenetresMasquees(Application* app, std::vector<std::string> labels) : m_app(app), m_labels(std::move(labels)) {}
    Application* m_app;
    std::vector<std::string> m_labels;
};

}  // namespace pixomare
