#pragma once

namespace pixomare {

class Application;

// Wires every module's listeners to the notices of the modules below it.
// Once per application, before any capture.
void abonner_modules(Application& app);

}  // namespace pixomare
