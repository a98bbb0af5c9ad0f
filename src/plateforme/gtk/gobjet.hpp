#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace pixomare::gtk {

// Owns one reference to a GObject. adopter() takes over a reference the
// caller already owns (transfer full); prendre() adds one of its own (and
// sinks a floating reference, as GTK widgets come).
template <class T>
class GRef {
public:
    GRef() = default;
    static GRef adopter(T* objet) { return GRef(objet); }
    static GRef prendre(T* objet) { return GRef(objet ? static_cast<T*>(g_object_ref_sink(objet)) : nullptr); }

    GRef(const GRef& autre) : m_objet(autre.m_objet ? static_cast<T*>(g_object_ref(autre.m_objet)) : nullptr) {}
    GRef(GRef&& autre) noexcept : m_objet(std::exchange(autre.m_objet, nullptr)) {}
    GRef& operator=(GRef autre) noexcept {
        std::swap(m_objet, autre.m_objet);
        return *this;
    }
    ~GRef() {
        if (m_objet) g_object_unref(m_objet);
    }

    T* get() const { return m_objet; }
    T* operator->() const { return m_objet; }
    explicit operator bool() const { return m_objet != nullptr; }
    // Gives the reference away (transfer full).
    [[nodiscard]] T* liberer() { return std::exchange(m_objet, nullptr); }

private:
    explicit GRef(T* objet) : m_objet(objet) {}
    T* m_objet = nullptr;
};

// The GError out-parameter of a GLib call.
class GErreur {
public:
    GErreur() = default;
    GErreur(const GErreur&) = delete;
    GErreur& operator=(const GErreur&) = delete;
    ~GErreur() {
        if (m_erreur) g_error_free(m_erreur);
    }
    GError** sortie() { return &m_erreur; }
    explicit operator bool() const { return m_erreur != nullptr; }
    const GError* get() const { return m_erreur; }
    std::string message() const { return m_erreur && m_erreur->message ? m_erreur->message : "erreur inconnue"; }

private:
    GError* m_erreur = nullptr;
};

struct LibererGChaine {
    void operator()(char* s) const { g_free(s); }
};
// A string GLib allocated with g_malloc.
using GChaine = std::unique_ptr<char, LibererGChaine>;

inline std::string texte(const GChaine& s) { return s ? std::string(s.get()) : std::string(); }

}  // namespace pixomare::gtk
