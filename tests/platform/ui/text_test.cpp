// Line breaking and font problems of UI texts.
#include <SDL2/SDL_ttf.h>

#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;

// Measures with the font under test, so the widths below come from its real glyphs and hold no
// fixed pixel numbers.
int Width(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return w;
}

TEST(UiTextLines, BreakAtLineBreaksSpacesAndInsideWordsTooWide) {
    TTF_Font* font = detail::UiFont(UiText::kDejaVuSans, 20);
    ASSERT_NE(font, nullptr);
    using Lines = std::vector<std::string>;
    // A width of 0 sets no limit, and an empty text still gives one empty line.
    EXPECT_EQ(detail::BreakLines(font, "", 0), Lines{""});
    EXPECT_EQ(detail::BreakLines(font, "one\n\ntwo", 0), (Lines{"one", "", "two"}));
    // A carriage return and line feed make one break, and neither is left in a line.
    EXPECT_EQ(detail::BreakLines(font, "saved:\r\n/a/b", 0), (Lines{"saved:", "/a/b"}));

    int fits = Width(font, "one two");
    // A line exactly as wide as the limit still fits, and the space at the break is dropped.
    EXPECT_EQ(detail::BreakLines(font, "one two three", fits), (Lines{"one two", "three"}));
    // A run of spaces inside a line comes out as one.
    EXPECT_EQ(detail::BreakLines(font, "one  two\nthree four", fits),
              (Lines{"one two", "three", "four"}));

    // A path with no space, as a screenshot message shows it, is cut where it must be.
    std::string path = "/storage/emulated/0/Pictures/Game_20240131_235959.jpg";
    int narrow = Width(font, "/storage/em");
    Lines cut = detail::BreakLines(font, path, narrow);
    ASSERT_GT(cut.size(), 2u);
    std::string joined;
    for (auto& l : cut) {
        EXPECT_LE(Width(font, l), narrow) << l;
        EXPECT_FALSE(l.empty());
        joined += l;
    }
    // Joining the pieces gives the path back, so a cut inside a word neither loses nor adds a
    // character.
    EXPECT_EQ(joined, path);
    // Even a width narrower than one letter makes progress, a code point a line.
    EXPECT_EQ(detail::BreakLines(font, "ab\xc3\xa9", 1), (Lines{"a", "b", "\xc3\xa9"}));
}

class UiTextTest : public UiFixture {};

TEST_F(UiTextTest, LinesFollowTheRectangleWidth) {
    ASSERT_TRUE(Load(Scene(Box(
        "Label", {0, 0, 400, 100},
        R"({"component": "UiText", "fields": {"text": "a few words here", "fontSize": 20}})"))));
    auto* text = Get<UiText>("/Canvas/Label");
    // The width passed in decides the breaks here, not the label's own rectangle.
    EXPECT_THAT(text->Lines(400), ElementsAre("a few words here"));
    EXPECT_GT(text->Lines(40).size(), 2u);
    text->SetWrap(false);
    EXPECT_THAT(text->Lines(40), ElementsAre("a few words here"));
}

TEST_F(UiTextTest, AFontThatCannotBeOpenedIsReportedOnceAndDrawsNothing) {
    // A renderer is needed because the font problem is expected to show up when frames are drawn.
    AddRenderer(100, 100);
    ASSERT_TRUE(Load(
        Scene(Box("Label", {0, 0, 100, 100},
                  R"({"component": "UiText", "fields": {"text": "x", "color": "#ffffff"}})"))));
    ScopedLogCapture log;
    UiText::SetDefaultFontPath(dir_ + "/fonts/missing.ttf");
    Steps();
    // A changed text needs the font again, which would bring a second report if the failure were
    // not remembered.
    Get<UiText>("/Canvas/Label")->SetText("y");
    Steps();
    // The default path is static and outlives this test, so it is put back before the checks.
    UiText::SetDefaultFontPath(UiText::kDejaVuSans);
    EXPECT_EQ(log->Count("[ui] cannot open the font " + dir_ + "/fonts/missing.ttf"), 1)
        << (log->Messages().empty() ? "" : log->Messages().front());
    EXPECT_TRUE(Get<UiText>("/Canvas/Label")->Lines(100).size() == 1);
}

}  // namespace
}  // namespace ui_test
