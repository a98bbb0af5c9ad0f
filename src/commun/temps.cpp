/*
 * Formats a system-clock instant as local time. Text between the millisecond codes is collected
 * and passed through strftime, and the millisecond codes are filled in here, because strftime has
 * no field below the second.
 */
#include "commun/temps.hpp"

#include <ctime>

namespace pixomare {

std::string formater_local(Horloge::time_point instant, std::string_view format) {
    const auto ms_total = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    long long secondes = ms_total / 1000;
    long long ms = ms_total % 1000;
    // Before the epoch the remainder is negative, so a second is borrowed. For -1500 ms, the
    // division gives -1 and the remainder -500; after the borrow they become -2 and 500, which
    // keeps the milliseconds in 0..999.
    if (ms < 0) {
        ms += 1000;
        secondes -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(secondes);
    std::tm tm{};
    localtime_r(&t, &tm);

    char trois[4];
    std::snprintf(trois, sizeof trois, "%03lld", ms);
    std::string sortie;
    std::string morceau;
    auto vider = [&] {
        if (morceau.empty()) return;
        char tampon[256];
        const size_t n = std::strftime(tampon, sizeof tampon, morceau.c_str(), &tm);
        sortie.append(tampon, n);
        morceau.clear();
    };
    for (size_t i = 0; i < format.size(); ++i) {
        // Plain text gathers in morceau and is flushed through strftime before each millisecond
        // code, so the output keeps its order. For example, "%S%.3f" at 12.045 s gives "12" and
        // then ".045".
        if (format.substr(i, 4) == "%.3f") {
            vider();
            sortie.push_back('.');
            sortie.append(trois);
            i += 3;
        } else if (format.substr(i, 3) == "%3f") {
            vider();
            sortie.append(trois);
            i += 2;
        } else {
            morceau.push_back(format[i]);
        }
    }
    vider();
    return sortie;
}

std::string maintenant_millisecondes() { return formater_local(Horloge::now(), "%Y-%m-%dT%H:%M:%S%.3f"); }

}  // namespace pixomare
