#pragma once

namespace pixomare {

class Application;

// Places the thumbnail stack beside the pill again (and hides it with a
// put-away pill when it should).
void replacer_vignettes(Application& app);

}  // namespace pixomare
