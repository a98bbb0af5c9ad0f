#pragma once

namespace pixomare {

class Application;

// Keeps the thumbnail stack and the pins in step with the library. Set-up,
// once.
void abonner_compagnons(Application& app);

}  // namespace pixomare
