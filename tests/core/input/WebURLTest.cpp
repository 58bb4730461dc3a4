#include "core/input/WebURL.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace velmo {
namespace {

TEST(WebURL, AcceptsAbsoluteAddressesOfTheWebAsTheyCame) {
    const std::string accepted[] = {
        "https://example.com",
        "http://example.com/",
        "HTTPS://Example.COM/A%20b;c=d?q=@/?",
        "https://example.com:8080/@home?a=b&c#d/e?f",
        "https://example.com:/",
        "https://192.0.2.1/",
        "https://[2001:db8::1]:443/",
        "https://[v1.x]/",
        "https://xn--bcher-kva.example/",
        "https://a.example//x/../y",
        "https://a.example?q",
        "https://%41.example/",
        "https://a.example/" + std::string(2048 - 18, 'x'),
    };
    for (const std::string& text : accepted)
        EXPECT_EQ(WebURL::parse(text), WebURL{text}) << text;
}

TEST(WebURL, RefusesEverythingElse) {
    const std::optional<std::string> refused[] = {
        std::nullopt,
        "",
        "https:",
        "https:/x",
        "https://",
        "https:///x",
        "https://:8080/",
        "https://?q",
        "https:example.com",
        "example.com",
        "//example.com/",
        "/path",
        "ftp://example.com/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "httpsx://example.com/",
        "https ://example.com/",
        " https://example.com/",
        "https://example.com/a b",
        "https://example.com/\n",
        "https://example.com/\x7F",
        std::string("https://example.com/\0", 21),
        "https://user:secret@example.com/",
        "https://user@example.com/",
        "https://@example.com/",
        "https://:@example.com/",
        "https://a@b@example.com/",
        "https://user%40x@example.com/",
        "https://good.example\\@evil.example/",
        "https://example.com\\x",
        "https://example.com/caf\u00E9",
        "https://b\u00FCcher.example/",
        "https://example.com/\xFF",
        "https://example.com/%zz",
        "https://example.com/%4",
        "https://example.com/a|b",
        "https://example.com/a^b",
        "https://example.com/?a[b",
        "https://example.com/#a#b",
        "https://example.com/<x>",
        "https://example.com:80x/",
        "https://[2001:db8::1/",
        "https://[]/",
        "https://[::1]x/",
        "https://a.example/" + std::string(2049 - 18, 'x'),
    };
    for (const auto& text : refused)
        EXPECT_FALSE(WebURL::parse(text)) << testing::PrintToString(text);
}

RC_GTEST_PROP(WebURL, AnyBytesGiveAnAnswer, (const std::string& bytes)) {
    WebURL::parse(bytes);
    const auto url = WebURL::parse("https://a.example/" + bytes);
    if (url)
        RC_ASSERT(url->text.ends_with(bytes));
    RC_ASSERT(!WebURL::parse("https://" + bytes + "@a.example/") || bytes.contains('/')
              || bytes.contains('?') || bytes.contains('#'));
}

TEST(WebURL, KnowsABundleIdentifier) {
    for (const std::string& text : {std::string("com.example.App-2"), std::string("a"),
                                    std::string("0.-"), std::string(200, 'x')})
        EXPECT_TRUE(WebURL::isBundleId(text)) << text;
    const std::optional<std::string> refused[] = {std::nullopt,
                                                  "",
                                                  "-com.example",
                                                  ".com",
                                                  "com_example",
                                                  "com.example\n",
                                                  "com example",
                                                  "com.exampl\u00E9",
                                                  "com/example",
                                                  "com.example\"",
                                                  std::string("com\0", 4),
                                                  std::string(201, 'x')};
    for (const auto& text : refused)
        EXPECT_FALSE(WebURL::isBundleId(text)) << testing::PrintToString(text);
}

} // namespace
} // namespace velmo
