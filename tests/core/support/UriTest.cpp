#include "lab/instruments/UriPeer.h"
#include "tests/Texts.h"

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
}

TEST(Uri, AgreesWithAPeerOnEveryByteInEveryPlace) {
    const std::string whole = "ht://u:p@h%20x:8/p%2F/q?r%3F#s";
    for (std::size_t at = 0; at < whole.size(); ++at) {
        EXPECT_TRUE(agreesWithAPeer(whole.substr(0, at))) << at;
        for (int byte = 1; byte < 256; ++byte) {
            std::string text = whole;
            text[at] = static_cast<char>(byte);
            EXPECT_TRUE(agreesWithAPeer(text)) << testing::PrintToString(text);
        }
    }
}

TEST(Uri, AgreesWithAPeerOnAddressesInBrackets) {
    const Strings hosts = words(R"(
        :: ::: 1:: ::1 :1 1: 1::2::3 1:2:3:4:5:6:7:8 1:2:3:4:5:6:7 1:2:3:4:5:6:7:8:9
        1:2:3:4:5:6:7:: ::2:3:4:5:6:7:8 1:2:3:4::5:6:7:8 12345:: g:: ::1.2.3.4
        1:2:3:4:5:6:1.2.3.4 1:2:3:4:5:6:7:1.2.3.4 1.2.3.4:: 1.2.3.4 ::1.2.3 ::1.2.3.4.
        ::1.2.3.256 ::01.2.3.4 ::1.2.3.4:5 v1.x V1f.a:b v.x v1. vg.x v1.%20 ::1%25en0)");
    for (const std::string& host : joined({""}, hosts)) {
        for (const std::string& text :
             each("a+b-c.1://@[" + host + "#", {"]", "]:1/", "]:?#", "]x", ""}))
            EXPECT_TRUE(agreesWithAPeer(text)) << text;
    }
}

} // namespace
} // namespace velmo
