#include "tests/core/support/UriParts.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(Uri, TakesAnAddressApart) {
    EXPECT_EQ(Uri::parse("HTTP://u:p%40@Host.example:80/a/b;c=@?x=/?#f/?"),
              (Uri{.scheme = "HTTP",
                   .userInfo = "u:p%40",
                   .host = "Host.example",
                   .port = "80",
                   .path = "/a/b;c=@",
                   .query = "x=/?",
                   .fragment = "f/?"}));
    EXPECT_EQ(Uri::parse("file:///x"), (Uri{.scheme = "file", .path = "/x"}));
    EXPECT_EQ(Uri::parse("a+b-c.1://@[::1]:?#"), (Uri{.scheme = "a+b-c.1",
                                                      .userInfo = "",
                                                      .host = "::1",
                                                      .port = "",
                                                      .query = "",
                                                      .fragment = ""}));
}

void expectAgreement(const std::string& text) {
    EXPECT_EQ(uriParts(text), peerUriParts(text)) << testing::PrintToString(text);
}

TEST(Uri, AgreesWithAPeerOnEveryByteInEveryPlace) {
    const std::string whole = "ht://u:p@h%20x:8/p%2F/q?r%3F#s";
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (int byte = 1; byte < 256; ++byte) {
            std::string changed = whole;
            changed[at] = static_cast<char>(byte);
            expectAgreement(changed);
        }
        expectAgreement(whole.substr(0, at));
    }
}

TEST(Uri, AgreesWithAPeerOnAddressesInBrackets) {
    for (const char* host : {"",
                             "::",
                             ":::",
                             "1::",
                             "::1",
                             ":1",
                             "1:",
                             "1::2::3",
                             "1:2:3:4:5:6:7:8",
                             "1:2:3:4:5:6:7",
                             "1:2:3:4:5:6:7:8:9",
                             "1:2:3:4:5:6:7::",
                             "::2:3:4:5:6:7:8",
                             "1:2:3:4::5:6:7:8",
                             "12345::",
                             "g::",
                             "::1.2.3.4",
                             "1:2:3:4:5:6:1.2.3.4",
                             "1:2:3:4:5:6:7:1.2.3.4",
                             "1.2.3.4::",
                             "1.2.3.4",
                             "::1.2.3",
                             "::1.2.3.4.",
                             "::1.2.3.256",
                             "::01.2.3.4",
                             "::1.2.3.4:5",
                             "v1.x",
                             "V1f.a:b",
                             "v.x",
                             "v1.",
                             "vg.x",
                             "v1.%20",
                             "::1%25en0"})
        for (const char* rest : {"]", "]:1/", "]x", ""})
            expectAgreement("http://[" + std::string(host) + rest);
}

RC_GTEST_PROP(Uri, AgreesWithAPeerOnAnyMixture, (const std::string& bytes)) {
    const auto pieces = *rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(
        std::vector<std::string>{"a", "1",   ":", "/", "//",  "?",   "#",  "@",  "[", "]",  "::",
                                 "%", "%4F", ".", "-", "v1.", "://", "\\", "ff", "!", bytes}));
    std::string text = "http://";
    for (const std::string& piece : pieces)
        text += piece;
    // A NUL ends a text for the peer.
    if (!text.contains('\0'))
        RC_ASSERT(uriParts(text) == peerUriParts(text));
    Uri::parse(bytes);
}

} // namespace
} // namespace velmo
