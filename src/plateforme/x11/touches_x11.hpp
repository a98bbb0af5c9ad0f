#pragma once

#include <string_view>

namespace pixomare::x11 {

// The keysym that the key of W3C `code` ("KeyS", "Digit5", "ArrowUp")
// gives on a US layout, or 0 (NoSymbol) for a code we do not know. The
// current layout then says which key carries that keysym.
unsigned long keysym_de_code(std::string_view code);

}  // namespace pixomare::x11
