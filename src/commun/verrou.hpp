#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

namespace pixomare {

// A mutex around a value that becomes poisoned when an exception leaves a
// held guard: the value may then be half-changed, and every later lock
// answers "incohérent" instead of handing it out.
template <class T>
class Verrou {
public:
    class Garde {
    public:
        Garde(Garde&& autre) noexcept
            : m_verrou(std::exchange(autre.m_verrou, nullptr)), m_exceptions(autre.m_exceptions) {}
        Garde(const Garde&) = delete;
        Garde& operator=(const Garde&) = delete;
        Garde& operator=(Garde&&) = delete;
        ~Garde() {
            if (!m_verrou) return;
            if (std::uncaught_exceptions() > m_exceptions) m_verrou->m_empoisonne = true;
            m_verrou->m_mutex.unlock();
        }
        T& operator*() { return m_verrou->m_valeur; }
        T* operator->() { return &m_verrou->m_valeur; }

    private:
        friend class Verrou;
        explicit Garde(Verrou* v) : m_verrou(v), m_exceptions(std::uncaught_exceptions()) {}
        Verrou* m_verrou;
        int m_exceptions;
    };

    template <class... A>
    explicit Verrou(A&&... args) : m_valeur(std::forward<A>(args)...) {}
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

    // nullopt when poisoned; the caller answers its fixed "incohérent" text.
    std::optional<Garde> verrouiller() {
        m_mutex.lock();
        if (m_empoisonne) {
            m_mutex.unlock();
            return std::nullopt;
        }
        return Garde(this);
    }

    // Without waiting: nullopt when held elsewhere or poisoned.
    std::optional<Garde> essayer() {
        if (!m_mutex.try_lock()) return std::nullopt;
        if (m_empoisonne) {
            m_mutex.unlock();
            return std::nullopt;
        }
        return Garde(this);
    }

    // For the few readers that must go on with the value even after a fault.
    Garde verrouiller_malgre_poison() {
        m_mutex.lock();
        return Garde(this);
    }

    bool empoisonne() {
        std::lock_guard g(m_mutex);
        return m_empoisonne;
    }

private:
    std::mutex m_mutex;
    bool m_empoisonne = false;
    T m_valeur;
};

// A read-write lock with the same poisoning rule; it guards no value of its
// own (it orders writers of capture files against a folder move).
class VerrouLectureEcriture {
public:
    class GardeLecture {
    public:
        explicit GardeLecture(VerrouLectureEcriture* v) : m_v(v), m_exceptions(std::uncaught_exceptions()) {}
        GardeLecture(GardeLecture&& a) noexcept : m_v(std::exchange(a.m_v, nullptr)), m_exceptions(a.m_exceptions) {}
        GardeLecture(const GardeLecture&) = delete;
        GardeLecture& operator=(const GardeLecture&) = delete;
        ~GardeLecture() {
            if (!m_v) return;
            if (std::uncaught_exceptions() > m_exceptions) m_v->m_empoisonne = true;
            m_v->m_mutex.unlock_shared();
        }

    private:
        VerrouLectureEcriture* m_v;
        int m_exceptions;
    };
    class GardeEcriture {
    public:
        explicit GardeEcriture(VerrouLectureEcriture* v) : m_v(v), m_exceptions(std::uncaught_exceptions()) {}
        GardeEcriture(GardeEcriture&& a) noexcept : m_v(std::exchange(a.m_v, nullptr)), m_exceptions(a.m_exceptions) {}
        GardeEcriture(const GardeEcriture&) = delete;
        GardeEcriture& operator=(const GardeEcriture&) = delete;
        ~GardeEcriture() {
            if (!m_v) return;
            if (std::uncaught_exceptions() > m_exceptions) m_v->m_empoisonne = true;
            m_v->m_mutex.unlock();
        }

    private:
        VerrouLectureEcriture* m_v;
        int m_exceptions;
    };

    std::optional<GardeLecture> lire() {
        if (!m_mutex.try_lock_shared()) {
            ++m_lecteurs_bloques;
            m_mutex.lock_shared();
            --m_lecteurs_bloques;
        }
        if (m_empoisonne) {
            m_mutex.unlock_shared();
            return std::nullopt;
        }
        return GardeLecture(this);
    }
    std::optional<GardeEcriture> ecrire() {
        m_mutex.lock();
        if (m_empoisonne) {
            m_mutex.unlock();
            return std::nullopt;
        }
        return GardeEcriture(this);
    }
    // Non-blocking write attempt: nullopt also when another holder is in.
    std::optional<GardeEcriture> essayer_ecrire() {
        if (!m_mutex.try_lock()) return std::nullopt;
        if (m_empoisonne) {
            m_mutex.unlock();
            return std::nullopt;
        }
        return GardeEcriture(this);
    }

    bool empoisonne() const { return m_empoisonne.load(); }
    // Readers that found the lock taken and wait for it.
    int lecteurs_bloques() const { return m_lecteurs_bloques.load(); }

private:
    std::shared_mutex m_mutex;
    std::atomic<int> m_lecteurs_bloques{0};
    std::atomic<bool> m_empoisonne{false};
};

}  // namespace pixomare
