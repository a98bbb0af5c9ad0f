/*
 * Closes the recording's companion windows by their labels. Each close is posted to the main
 * thread, where the window table is looked up, and the bar's close takes the drawing layer with
 * it.
 */
#include "video/fermeture_fenetres.hpp"

#include <string>
#include <string_view>

#include "contexte/application.hpp"

namespace pixomare {
namespace {

void fermer(Application& app, std::string_view label) {
    // The label is copied into an owned string because the posted task can run after the caller's
    // view is gone.
    std::string l(label);
    // Posted, never waited for: the focus refusal lands before the close.
    app.runtime().poster_main([&app, l] {
        Fenetres* f = app.fenetres();
        // The window may already be closed, or the window table absent, when the task runs; then
        // nothing happens.
        if (!f || !f->existe(l)) return;
        (void)f->refuser_focus(l);
        (void)f->fermer(l);
    });
}

}  // namespace

void fermer_dessin(Application& app) { fermer(app, "video-dessin"); }
void fermer_barre_video(Application& app) {
    fermer_dessin(app);
    fermer(app, "video-barre");
}
void fermer_bulle_camera(Application& app) { fermer(app, "video-camera"); }
void fermer_selection(Application& app) { fermer(app, "capture-selection"); }

}  // namespace pixomare
