/*
 * Checks the poisoning locks. Verrou<T> and VerrouLectureEcriture hand out guards as optionals. A
 * guard destroyed while an exception unwinds through it marks the lock poisoned, and later lock
 * attempts then yield an empty optional.
 */
#include "commun/verrou.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pixomare;

TEST(Verrou, EmpoisonneQuandUneExceptionQuitteLaGarde) {
    Verrou<int> v(1);
    {
        // The optional wraps a pointer-like guard, hence the double dereference.
        auto g = v.verrouiller();
        ASSERT_TRUE(g);
        **g = 2;
    }
    // A guard leaving scope normally does not poison the lock.
    EXPECT_FALSE(v.empoisonne());
    try {
        auto g = v.verrouiller();
        **g = 3;
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(v.empoisonne());
    // Once the lock is poisoned, locking returns empty.
    EXPECT_FALSE(v.verrouiller().has_value());
}

TEST(Verrou, GardeOuverteDansUnGestionnaireNeLEmpoisonnePas) {
    Verrou<int> v(0);
    try {
        throw std::runtime_error("déjà en vol");
    } catch (...) {
        // An exception is in flight but leaves no guard: not poisoned.
        auto g = v.verrouiller();
        ASSERT_TRUE(g);
    }
    EXPECT_FALSE(v.empoisonne());
}

TEST(Verrou, LectureEcriture) {
    VerrouLectureEcriture rw;
    {
        auto l1 = rw.lire();
        auto l2 = rw.lire();
        ASSERT_TRUE(l1 && l2);
        // Live readers exclude a writer.
        EXPECT_FALSE(rw.essayer_ecrire().has_value());
    }
    EXPECT_TRUE(rw.essayer_ecrire().has_value());
    try {
        auto e = rw.ecrire();
        // A thrown int poisons the lock too, and a poisoned write guard also blocks later reads.
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(rw.lire().has_value());
}
