#pragma once

#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

#include "commun/runtime.hpp"

namespace pixomare {

// For the body of a function a C library calls: nothing may unwind into C,
// so a throw of any kind is written on the error stream ("Travail
// interrompu : {e}") and the callback returns `repli`, the value that tells
// the library it failed.
template <class R, class F>
R sans_exception(R repli, F&& fn) noexcept {
    try {
        return std::forward<F>(fn)();
    } catch (...) {
        try {
            std::fprintf(stderr, "%s\n", texte_interruption(std::current_exception()).c_str());
        } catch (...) {
        }
        return repli;
    }
}

template <class F>
void sans_exception(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        try {
            std::fprintf(stderr, "%s\n", texte_interruption(std::current_exception()).c_str());
        } catch (...) {
        }
    }
}

}  // namespace pixomare
