#include "application/contexte.hpp"

namespace pixomare {

// Used when the program is built without its pages.
std::map<std::string, PageEmbarquee, std::less<>> pages_embarquees() { return {}; }

}  // namespace pixomare
