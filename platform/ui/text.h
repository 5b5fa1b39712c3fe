#pragma once
// UiText: a text drawn with SDL2_ttf in its rectangle, aligned as `alignment` says, `fontSize`
// UI units tall (as a point size), in its colour. A line break starts a new line; with `wrap`
// lines are also broken at spaces to fit the rectangle's width, and a word wider than the
// rectangle is broken where it must. Lines that do not fit the height still show (overflow).
//
// The font is DejaVu Sans unless SetDefaultFontPath names another; a font that cannot be opened
// is reported once and its texts draw nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/ui/visual.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

struct Raster;

class UiText : public UiVisual {
    PLATFORM_COMPONENT(UiText, UiVisual)
    static void Describe(FieldTable<UiText>& t);
    UiText();

    static constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static void SetDefaultFontPath(std::string path);
    static const std::string& DefaultFontPath();

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    float FontSize() const { return fontSize_; }
    UiAlign Alignment() const { return alignment_; }
    void SetAlignment(UiAlign align);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool on);

    /// The lines as drawn for a rectangle `width` UI units wide, at `unitPixels` pixels per
    /// unit; empty when the font cannot be opened.
    std::vector<std::string> Lines(float width, float unitPixels = 1) const;

    void DrawUi(const UiNode& node, UiPaint& paint) override;
    bool DrawsOutsideRect() const override { return true; }

  protected:
    void OnDestroy() override;

  private:
    std::string text_;
    float fontSize_ = 28;
    UiAlign alignment_ = UiAlign::TopLeft;
    bool wrap_ = true;
    float lineSpacing_ = 1;

    // The last rendering, kept while nothing it depends on changes.
    std::shared_ptr<Raster> raster_;
    std::string rasterText_;
    int rasterPixels_ = 0, rasterWrap_ = -1;
    float rasterSpacing_ = 0;
    UiAlign rasterAlign_ = UiAlign::TopLeft;
    std::string rasterFont_;
};

namespace detail {
/// The font at a pixel size (shared, never closed); null, with one error logged per path,
/// when it cannot be opened.
TTF_Font* UiFont(const std::string& path, int pixels);
/// A text broken into lines: at every line break, and (for maxWidth > 0) at spaces and inside
/// words so that each line measures at most maxWidth pixels where it can.
std::vector<std::string> BreakLines(TTF_Font* font, const std::string& text, int maxWidth);
}  // namespace detail

}  // namespace platform
