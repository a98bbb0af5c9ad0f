#pragma once

namespace pixomare {

class Application;

// Close a companion window without it taking the focus while it goes.
// Any thread; never fail; do not wait for the window to be gone.
void fermer_barre_video(Application& app);
void fermer_bulle_camera(Application& app);
void fermer_selection(Application& app);
void fermer_dessin(Application& app);

}  // namespace pixomare
