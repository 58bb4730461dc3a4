#include "core/input/WebURL.h"

#include "tests/Texts.h"

#include <rapidcheck/gtest.h>

namespace velmo {
namespace {

TEST(WebURL, AcceptsAbsoluteAddressesOfTheWebAsTheyCame) {
    for (const std::string& text : joined({"https://a.example/" + times(2048 - 18, "x")}, words(R"(
            https://example.com http://example.com/ HTTPS://Example.COM/A%20b;c=d?q=@/?
            https://example.com:8080/@home?a=b&c#d/e?f https://example.com:/ https://192.0.2.1/
            https://[2001:db8::1]:443/ https://[v1.x]/ https://xn--bcher-kva.example/
            https://a.example//x/../y https://a.example?q https://%41.example/)")))
        EXPECT_EQ(WebURL::parse(text), WebURL{text}) << text;
}

TEST(WebURL, RefusesEverythingElse) {
    EXPECT_FALSE(WebURL::parse(std::nullopt));
    expectRefused(WebURL::parse, words(R"(
        https: https:/x https:// https:///x https://:8080/ https://?q https:example.com example.com
        //example.com/ /path ftp://example.com/ file:///etc/passwd javascript:alert(1)
        httpsx://example.com/ https://user:secret@example.com/ https://user@example.com/
        https://@example.com/ https://:@example.com/ https://a@b@example.com/
        https://user%40x@example.com/ https://good.example\@evil.example/ https://example.com\x
        https://example.com/café https://bücher.example/ https://example.com:80x/
        https://[2001:db8::1/ https://[]/ https://[::1]x/)"));
    expectRefused(WebURL::parse, joined(each("https://example.com/#", {"a b",
                                                                       "\n",
                                                                       "\x7F",
                                                                       {"\0", 1},
                                                                       "\xFF",
                                                                       "%zz",
                                                                       "%4",
                                                                       "a|b",
                                                                       "a^b",
                                                                       "?a[b",
                                                                       "##b",
                                                                       "<x>"}),
                                        {"", "https ://example.com/", " https://example.com/",
                                         "https://a.example/" + times(2049 - 18, "x")}));
}

RC_GTEST_PROP(WebURL, AnyBytesGiveAnAnswer, (const std::string& bytes)) {
    const auto url = WebURL::parse("https://a.example/" + bytes);
    if (url)
        RC_ASSERT(url->text.ends_with(bytes));
    RC_ASSERT(!WebURL::parse("https://" + bytes + "@a.example/") || bytes.contains('/')
              || bytes.contains('?') || bytes.contains('#'));
}

TEST(WebURL, KnowsABundleIdentifier) {
    EXPECT_FALSE(WebURL::isBundleId(std::nullopt));
    expectVerdicts(WebURL::isBundleId, {"com.example.App-2", "a", "0.-", times(200, "x")},
                   {"",
                    "-com.example",
                    ".com",
                    "com_example",
                    "com.example\n",
                    "com example",
                    "com.exampl\u00E9",
                    "com/example",
                    "com.example\"",
                    {"com\0", 4},
                    times(201, "x")});
}

} // namespace
} // namespace velmo
