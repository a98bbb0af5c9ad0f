#pragma once

namespace pixomare {

// The process entry: never returns.
[[noreturn]] void run(int argc, char** argv);

}  // namespace pixomare
