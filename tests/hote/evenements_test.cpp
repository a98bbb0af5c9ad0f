// Events from the core to the pages: to one window or to all of them.
#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

namespace {

const char* ECOUTER = R"(
    window.recus = [];
    window.autres = [];
    await window.__PIXOMARE__.listen('essai://x', (e) => window.recus.push(e));
    const arreter = await window.__PIXOMARE__.listen('essai://x', (e) => window.autres.push(e));
    arreter();
    await window.__PIXOMARE__.listen('essai://y', (e) => window.autres.push(e));
    return true;)";

}  // namespace

TEST(Evenements, VersUneSeuleFenetreOuVersToutes) {
    HoteEssai h({"principale=essai.html", "pastille=essai.html", "vignettes=essai.html"});
    for (const char* label : {"principale", "pastille", "vignettes"}) EXPECT_EQ(h.js(label, ECOUTER), Json(true));

    // The text holds a script end tag, quotes, a backtick and a template placeholder; it must
    // arrive unchanged and window.piege must never be set.
    const Json charge = {{"texte", "</script><script>window.piege = 1</script>'\"` ${x}"}, {"n", {1, 2.5, nullptr}}};
    EXPECT_EQ(
        h.appeler("principale", "captures_noter", {{"cible", "pastille"}, {"nom", "essai://x"}, {"charge", charge}}),
        (Json{{"ok", nullptr}}));
    EXPECT_EQ(h.appeler("principale", "captures_noter", {{"cible", "absente"}, {"nom", "essai://x"}, {"charge", 1}}),
              (Json{{"ok", nullptr}}))
        << "an event to a window that does not exist goes nowhere";
    // A null target sends the event to every window.
    EXPECT_EQ(h.appeler("principale", "captures_noter", {{"cible", nullptr}, {"nom", "essai://x"}, {"charge", "tous"}}),
              (Json{{"ok", nullptr}}));

    // Per window, events arrive in the order they were sent: once the
    // broadcast is in, the targeted one was delivered or never will be.
    for (const char* label : {"principale", "pastille", "vignettes"})
        EXPECT_TRUE(h.attendre(label, "return window.recus.some((e) => e.payload === 'tous');")) << label;
    // pastille got the targeted event first and then the broadcast, each wrapped as {event,
    // payload}.
    EXPECT_EQ(h.js("pastille", "return window.recus;"), Json::array({{{"event", "essai://x"}, {"payload", charge}},
                                                                     {{"event", "essai://x"}, {"payload", "tous"}}}));
    // The other windows saw only the broadcast.
    EXPECT_EQ(h.js("principale", "return window.recus.map((e) => e.payload);"), Json::array({"tous"}));
    EXPECT_EQ(h.js("vignettes", "return window.recus.map((e) => e.payload);"), Json::array({"tous"}));
    for (const char* label : {"principale", "pastille", "vignettes"})
        EXPECT_EQ(h.js(label, "return [window.autres.length, 'piege' in window];"), Json::array({0, false})) << label;
}
