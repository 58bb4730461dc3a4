#include "core/input/HeldButtons.h"
#include "core/input/MouseClickRequest.h"
#include "core/input/TypeTextRequest.h"
#include "core/input/WebURL.h"
#include "tests/Texts.h"

namespace velmo {
namespace {

std::string withText(const std::string& text) {
    return "{\"text\":\"" + text + "\"}";
}

TEST(TypeTextRequest, ReadsATextAndWhetherReturnFollows) {
    const std::pair<std::string, TypeTextRequest> cases[] = {
        {R"({"enter":true,"te\u0078t":"hi"})", {.text = "hi", .enter = true}},
        {R"({"text":"hi","enter":false})", {.text = "hi"}},
        {withText(R"(\\u001b)"), {.text = "\\u001b"}},
        {withText(times(250, "😀")), {.text = times(250, "😀")}},
        {withText("x") + times(8192 - 12, " "), {.text = "x"}},
    };
    for (const auto& [json, request] : cases)
        EXPECT_EQ(TypeTextRequest::parse(json), request) << json;
}

TEST(TypeTextRequest, TabAndLineEndsAreTheOnlyControlCharactersBelowU0080) {
    for (char32_t scalar = 0; scalar < 0x3000; ++scalar) {
        TypeTextRequest request{.text = "a"};
        Text::append(request.text, scalar);
        const bool typeable =
            (scalar >= ' ' && scalar != 0x7F) || scalar == '\t' || scalar == '\n' || scalar == '\r';
        const auto parsed = TypeTextRequest::parse(encodeJson(request).value());
        EXPECT_EQ(parsed, typeable ? std::optional(request) : std::nullopt) << unsigned{scalar};
    }
}

TEST(TypeTextRequest, RefusesEverythingElse) {
    const auto parse = TypeTextRequest::parse;
    expectRefused(parse, {"", "[]", "{}", "\"hi\"", R"({"enter":true})",
                          withText("x") + times(8193 - 12, " ")});
    expectRefused(parse, R"({"text":#})",
                  words(R"(null 5 ["hi"] "hi"}x "hi","enter":1 "hi","enter":"true"
                           "hi","enter":null "hi","x":true "hi","Enter":true "hi","text":"ho")"));
    expectRefused(parse, withText("#"),
                  {"", R"(\ud83d)", "\xFF", "\n", times(501, "x"), times(250, "😀") + "x"});
}

TEST(TypeTextRequest, SplitsALongTextIntoSeveralRequests) {
    const std::string tall = "e" + times(600, "\u0301"); // one character of 601 units
    const std::pair<std::string, Strings> cases[] = {
        {"", {}},
        {std::string("\x1B\0\x7F", 3), {}},
        {"a\x1B[1m\tb\r\n\xFF", {"a[1m\tb\r\n\uFFFD"}},
        {times(500, "x"), {times(500, "x")}},
        {times(1024, "x"), {times(500, "x"), times(500, "x"), times(24, "x")}},
        {times(251, "😀"), {times(250, "😀"), "😀"}},
        {times(499, "x") + "\r\ny", {times(499, "x"), "\r\ny"}},
        {times(499, "x") + "e\u0301", {times(499, "x"), "e\u0301"}},
        {tall, {"e" + times(499, "\u0301"), times(101, "\u0301")}},
        {times(200, "\""), {times(200, "\"")}},
    };
    for (const auto& [text, pieces] : cases) {
        Strings made;
        for (const TypeTextRequest& request : TypeTextRequest::ofText(text)) {
            EXPECT_EQ(TypeTextRequest::parse(encodeJson(request).value()), request) << text;
            made.push_back(request.text);
        }
        EXPECT_EQ(made, pieces) << text;
    }
}

using Button = MouseClickRequest::Button;

const std::string padded = R"({"button":"left"#})"; // 17 bytes and the padding

TEST(MouseClickRequest, ReadsAButtonAndACount) {
    const std::pair<std::string, MouseClickRequest> accepted[] = {
        {R"({"button":"left"})", {.button = Button::left, .count = 1}},
        {R"({"button":"right","count":1})", {.button = Button::right, .count = 1}},
        {R"({"count":2,"butto\u006e":"middle"})", {.button = Button::middle, .count = 2}},
        {changed(padded, "#", times(256 - 17, " ")), {.button = Button::left, .count = 1}},
    };
    for (const auto& [json, request] : accepted)
        EXPECT_EQ(MouseClickRequest::parse(json), request) << json;
}

TEST(MouseClickRequest, RefusesEverythingElse) {
    const auto parse = MouseClickRequest::parse;
    expectRefused(parse, {"", "{}", "[]", "\"left\"", R"({"count":1})", R"({"button":"left"} {})",
                          changed(padded, "#", times(257 - 17, " ")), "{\"button\":\"left\xFF\"}"});
    expectRefused(parse, R"({"button":#})",
                  {R"("Left")", R"("left ")", R"("left\u0000")", "null", "0"});
    expectRefused(parse, R"({"button":"left","count":#})",
                  words(R"(0 3 -1 2.0 2e0 true "2" null 18446744073709551617 1,"x":1
                           1,"count":2)"));
}

TEST(MouseClickRequest, PlansDownAndUpForEachClick) {
    std::string plan;
    for (const auto& step : MouseClickRequest{.count = 3}.steps())
        plan += (step.down ? "+" : "-") + std::to_string(step.clickState);
    EXPECT_EQ(plan, "+1-1+2-2+3-3");
    for (const std::int64_t count : {std::int64_t{0}, INT64_MIN})
        EXPECT_TRUE(MouseClickRequest{.count = count}.steps().empty());
}

/// Tries every byte at the end of a text, which must be accepted only if the byte is one of these.
template<class Rule>
void expectAccepted(const Rule& rule, const std::string& before, std::string_view bytes) {
    for (int byte = 0; byte < 256; ++byte) {
        const char last = static_cast<char>(byte);
        EXPECT_EQ(bool(rule(before + last)), bytes.contains(last)) << before << " and " << byte;
    }
}

const std::string alphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TEST(HeldButtons, DragWithTheLeftButtonIfBothAreHeld) {
    const HeldButtons::Press left{.right = false, .count = 2};
    const HeldButtons::Press right{.right = true, .count = 1};
    HeldButtons held;
    EXPECT_EQ(held.take(false), std::nullopt);
    EXPECT_EQ(held.dragged(), std::nullopt);
    held.pressed(right);
    EXPECT_EQ(held.dragged(), right);
    held.pressed(left);
    EXPECT_EQ(held.dragged(), left);
    held.pressed({.right = false, .count = 3}); // a second press
    EXPECT_TRUE(held.isDown(false) && held.isDown(true));
    HeldButtons gone = held;
    EXPECT_EQ(gone.takeAll(), (std::vector{left, right}));
    EXPECT_TRUE(gone.isEmpty() && gone.takeAll().empty());
    EXPECT_EQ(held.take(false), left);
    EXPECT_EQ(held.take(false), std::nullopt);
    EXPECT_FALSE(held.isDown(false));
    EXPECT_EQ(held.take(true), right);
    EXPECT_TRUE(held.isEmpty());
}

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
        https://user%40x@example.com/ https://good.example\@evil.example/ https://example.com:80x/
        https://[2001:db8::1/ https://[]/ https://[::1]x/ https://example.com/%zz
        https://example.com/%4 https://example.com/##b)"));
    expectRefused(WebURL::parse, {"", "https ://example.com/", " https://example.com/",
                                  "https://a.example/" + times(2049 - 18, "x")});
    expectAccepted(WebURL::parse, "https://a.example/", alphanumeric + "-._~!$&'()*+,;=:@/?#");
}

TEST(WebURL, KnowsABundleIdentifier) {
    expectVerdicts(WebURL::isBundleId, {"com.example.App-2", times(200, "x")},
                   {"", "com.exampl\u00E9", times(201, "x")});
    EXPECT_FALSE(WebURL::isBundleId(std::nullopt));
    expectAccepted(WebURL::isBundleId, "", alphanumeric);
    expectAccepted(WebURL::isBundleId, "a", alphanumeric + ".-");
}

} // namespace
} // namespace velmo
