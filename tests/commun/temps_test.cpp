/*
 * Checks formater_local, which formats an instant in the local time zone with strftime-like codes
 * plus millisecond codes. "%.3f" gives a dot and three digits, while "%3f" gives the three digits
 * alone.
 */
#include "commun/temps.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace pixomare;

TEST(Temps, FormatsLocauxAvecMillisecondes) {
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // 2025-03-07 08:09:10.042 UTC is 09:09:10.042 in Paris (winter time).
    const auto instant = Horloge::time_point(std::chrono::milliseconds(1741334950042LL));
    // Without a millisecond code, no fraction appears.
    EXPECT_EQ(formater_local(instant, "%Y-%m-%dT%H:%M:%S"), "2025-03-07T09:09:10");
    EXPECT_EQ(formater_local(instant, "%Y-%m-%dT%H:%M:%S%.3f"), "2025-03-07T09:09:10.042");
    EXPECT_EQ(formater_local(instant, "%Y-%m/%Y%m%d-%H%M%S-%3f.png"), "2025-03/20250307-090910-042.png");
    // Before 1970 the milliseconds stay positive.
    const auto avant = Horloge::time_point(std::chrono::milliseconds(-1));
    // One millisecond before the epoch reads as second 59 plus 999 ms, not as a negative fraction.
    EXPECT_EQ(formater_local(avant, "%S%.3f"), "59.999");
}
