#pragma once

#include <vector>

#include "captures/defilante/raccord.hpp"
#include "captures/defilante/signatures.hpp"

namespace pixomare {

// Whether the content was still moving when the view was copied: another
// row count, or more than a tenth of its rows changed since the previous
// copy (a row changes when neither its signature nor the tolerant
// comparison matches).
bool vue_en_mouvement(const VueSignee& precedente, const VueSignee& vue);

// The user scrolls at their own pace: a view is stitched only once the
// content under the zone has come to rest, and the first candidate
// direction that appends it is kept alone. The view becomes the previous
// copy, moving or not.
ClasseVue classer_vue_manuelle(std::vector<CandidatDefilement>& candidats, VueSignee& precedente, const ImageRgba& vue);

}  // namespace pixomare
