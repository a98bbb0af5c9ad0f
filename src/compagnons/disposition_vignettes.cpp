#include "compagnons/disposition_vignettes.hpp"

namespace pixomare {

// The stack has no window yet: nothing to place.
void replacer_vignettes(Application&) {}

}  // namespace pixomare
