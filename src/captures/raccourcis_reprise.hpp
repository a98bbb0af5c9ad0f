#pragma once

namespace pixomare {

class Application;

// Resumes the capture shortcuts the settings page suspended while it
// listened for a new combination.
void reprendre_raccourcis(Application& app);

}  // namespace pixomare
