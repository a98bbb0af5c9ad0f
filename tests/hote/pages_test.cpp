// The page scheme: embedded pages and modules, always under the policy.
#include "hote/essai.hpp"

using namespace pixomare;
using test::HoteEssai;

TEST(SchemaPages, LaPageChargeSesModulesSousLaPolitique) {
    HoteEssai h({"principale=essai.html"});
    // Four values: the page's URL on the page scheme, the imported module's marker, whether eval
    // was blocked, and whether the inline script ran.
    EXPECT_EQ(h.js("principale",
                   "return [location.href, window.essai.marque, window.essai.evalBloque, 'scriptEnLigne' in window];"),
              Json::array({"pixomare://app/essai.html", "module importé", true, false}))
        << "the module and its import ran; eval and the inline script were blocked";

    // Fetches four paths and gives each one's status, content type and content policy.
    const auto r = h.js("principale", R"(
        const lire = async (c) => { const r = await fetch(c); return [r.status, r.headers.get('content-type'), r.headers.get('content-security-policy')]; };
        return [await lire('/essai.html'), await lire('/assets/essai.js'), await lire('/absente.html'), await lire('/assets/../essai.html')];)");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0][0], 200);
    EXPECT_EQ(r[0][1], "text/html; charset=utf-8");
    EXPECT_EQ(r[1][0], 200);
    EXPECT_EQ(r[1][1], "text/javascript; charset=utf-8");
    EXPECT_EQ(r[2][0], 404);
    // The path with ".." is resolved to "/essai.html" before the request, so the page is served.
    EXPECT_EQ(r[3][0], 200) << "the URL parser resolves the dot segments first";
    // Every response, including the 404, must carry a policy with these three directives.
    for (const auto& reponse : r) {
        const std::string politique = reponse[2].is_string() ? reponse[2].get<std::string>() : "";
        EXPECT_NE(politique.find("script-src 'self';"), std::string::npos) << politique;
        EXPECT_NE(politique.find("object-src 'none'"), std::string::npos) << politique;
        EXPECT_NE(politique.find("media-src 'self' asset: http://127.0.0.1:"), std::string::npos) << politique;
    }
}
