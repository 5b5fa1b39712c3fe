/*
 * Draws aligned, optionally wrapped text as a single tinted picture. DrawUi turns the font size
 * and wrap width into whole pixels at the canvas's scale, takes the font from a shared cache,
 * breaks the text into lines and renders them in white onto one surface. That picture is kept
 * until the text or another input to it changes, while color and position are applied at each
 * draw. Lines runs the same breaking without drawing.
 */
#include "platform/ui/text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/render/image_source.h"

namespace platform {

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialization.
std::string& FontPathSetting() {
    static std::string path = UiText::kDejaVuSans;
    return path;
}

int Measure(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    // A failed measurement counts as width 0, which BreakLines takes as fitting.
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The byte length of the UTF-8 code point starting at s[i].
size_t CodePointLength(const std::string& s, size_t i) {
    // At least one byte, so a loop stepping by it moves on even through malformed text. Bytes of
    // the form 10xxxxxx continue a code point: C3 A9 gives 2.
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

namespace detail {

namespace {
// Fonts stay open for the program's life and are closed at its end, so that a leak check
// that runs after static destruction finds nothing left.
struct FontCache {
    // An open font has one size, so each pixel size of a path is an entry of its own.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::set<std::string> failed;
    bool started = false;  // this cache holds one of SDL_ttf's start-up counts
    ~FontCache() {
        // Someone else's extra TTF_Quit may have shut the library down already: then the fonts
        // went with it.
        if (TTF_WasInit())
            for (auto& [key, font] : fonts) TTF_CloseFont(font);
        // The count is given back after the fonts are closed, since closing them needs the library
        // running.
        if (started && TTF_WasInit()) TTF_Quit();
    }
};
}  // namespace

TTF_Font* UiFont(const std::string& path, int pixels) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    auto& failed = cache.failed;
    // A path that failed is not tried again at any size, so the error is logged once and not at
    // every draw.
    if (failed.count(path)) return nullptr;
    auto key = std::make_pair(path, pixels);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    // Take a start-up count of our own, so another user's TTF_Quit cannot close our fonts.
    if (!cache.started && TTF_Init() == 0) cache.started = true;
    if (!cache.started) {
        failed.insert(path);
        Log::Error(std::string("[ui] cannot start the font library: ") + TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
    if (!font) {
        failed.insert(path);
        Log::Error("[ui] cannot open the font " + path + ": " + TTF_GetError() +
                   "; texts in it draw nothing");
        return nullptr;
    }
    fonts[key] = font;
    return font;
}

std::vector<std::string> BreakLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each paragraph gives at least one line, so "a\n\nb" makes three and the blank one keeps its
    // height.
    while (true) {
        size_t end = text.find('\n', start);
        std::string para =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (maxWidth <= 0 || !font) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t at = 0;
            while (at <= para.size()) {
                size_t space = para.find(' ', at);
                std::string word =
                    para.substr(at, space == std::string::npos ? std::string::npos : space - at);
                // One past the end is the value that stops the loop; the end itself is still a
                // valid start, reached after a trailing space.
                at = space == std::string::npos ? para.size() + 1 : space + 1;
                // Leading, trailing and repeated spaces give empty words and vanish here;
                // unwrapped text keeps them.
                if (word.empty()) continue;
                std::string candidate = line.empty() ? word : line + " " + word;
                // The joined text is measured as a whole, because kerning can make it differ from
                // the sum of its parts.
                if (Measure(font, candidate) <= maxWidth) {
                    line = std::move(candidate);
                    continue;
                }
                if (!line.empty()) lines.push_back(std::move(line));
                // A moved-from string has no promised content, so it is emptied explicitly.
                line.clear();
                // A word too wide for a line of its own is cut at code points.
                while (Measure(font, word) > maxWidth) {
                    // The first code point is taken without measuring, so each cut shortens the
                    // word and the loop ends.
                    size_t cut = CodePointLength(word, 0);
                    while (cut < word.size()) {
                        size_t next = cut + CodePointLength(word, cut);
                        if (Measure(font, word.substr(0, next)) > maxWidth) break;
                        cut = next;
                    }
                    if (cut >= word.size()) break;  // one code point wider than a line
                    lines.push_back(word.substr(0, cut));
                    word = word.substr(cut);
                }
                // The rest stays open as the current line, and the next words may join it.
                line = std::move(word);
            }
            lines.push_back(std::move(line));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace detail

void UiText::Describe(FieldTable<UiText>& t) {
    t.Field("text", &UiText::text_);
    t.Field("fontSize", &UiText::fontSize_);
    t.Field("alignment", &UiText::alignment_);
    t.Field("wrap", &UiText::wrap_);
    t.Field("lineSpacing", &UiText::lineSpacing_);
}

UiText::UiText() {
    color_ = {0.2f, 0.2f, 0.2f, 1};
}

void UiText::SetDefaultFontPath(std::string path) {
    FontPathSetting() = std::move(path);
}
const std::string& UiText::DefaultFontPath() {
    return FontPathSetting();
}

void UiText::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    GetEngine().MarkChanged();
}

void UiText::SetAlignment(UiAlign align) {
    if (align == alignment_) return;
    alignment_ = align;
    GetEngine().MarkChanged();
}

void UiText::SetWrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    GetEngine().MarkChanged();
}

void UiText::OnDestroy() {
    raster_.reset();
}

std::vector<std::string> UiText::Lines(float width, float unitPixels) const {
    // Rounds as DrawUi does, so the same width and scale give the same line breaks as the drawn
    // text.
    int px = std::max(1, static_cast<int>(std::lround(fontSize_ * unitPixels)));
    TTF_Font* font = detail::UiFont(DefaultFontPath(), px);
    if (!font) return {};
    // BreakLines reads 0 as "do not wrap", so a very narrow box is raised to one pixel.
    int wrapPx = wrap_ ? std::max(1, static_cast<int>(std::lround(width * unitPixels))) : 0;
    return detail::BreakLines(font, text_, wrapPx);
}

void UiText::DrawUi(const UiNode& node, UiPaint& paint) {
    Color tint = DrawnColor();
    // Written as a negation so that a font size that is not a number is turned away too.
    if (tint.a <= 0 || text_.empty() || !(fontSize_ > 0)) return;
    // Rendered at the canvas's scale; the object's own scale stretches the picture.
    int px = std::max(1, static_cast<int>(std::lround(fontSize_ * paint.unitPixels)));
    const std::string& fontPath = DefaultFontPath();
    TTF_Font* font = detail::UiFont(fontPath, px);
    if (!font) return;
    int wrapPx =
        wrap_ ? std::max(1, static_cast<int>(std::lround(node.local.w * paint.unitPixels))) : 0;
    // These are the inputs the picture depends on. The wrap width is compared after rounding, so a
    // resize that leaves the same whole pixel count reuses it.
    if (!raster_ || rasterText_ != text_ || rasterPixels_ != px || rasterWrap_ != wrapPx ||
        rasterSpacing_ != lineSpacing_ || rasterAlign_ != alignment_ || rasterFont_ != fontPath) {
        raster_.reset();
        std::vector<std::string> lines = detail::BreakLines(font, text_, wrapPx);
        int skip =
            std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * lineSpacing_)));
        // Text made only of line breaks measures 0, and the surface still needs a width.
        int w = 1;
        for (auto& l : lines) w = std::max(w, Measure(font, l));
        // The last line takes the full font height and the others one skip each: three lines with
        // skip 20 and height 24 need 64.
        int h = static_cast<int>(lines.size() - 1) * skip + TTF_FontHeight(font);
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, w, std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
        // The raster is already cleared, so the next draw tries again.
        if (!s) return;
        SDL_FillRect(s, nullptr, 0);
        float hx = AlignFactors(alignment_).x;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            // White leaves the color to the tint given at drawing, so a new color needs no new
            // raster.
            SDL_Surface* ls =
                TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
            if (!ls) continue;
            // Copied as it is: blending onto the transparent surface would darken the edges.
            SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_NONE);
            // The factor shares out the spare width: a line of 60 in a picture of 100 starts at 20
            // with factor 0.5.
            SDL_Rect dst{static_cast<int>(std::lround((w - ls->w) * hx)),
                         static_cast<int>(i) * skip, ls->w, ls->h};
            SDL_BlitSurface(ls, nullptr, s, &dst);
            SDL_FreeSurface(ls);
        }
        auto raster = std::make_shared<Raster>();
        raster->pixels = s;
        raster->fullWidth = raster->width = s->w;
        raster->fullHeight = raster->height = s->h;
        raster_ = std::move(raster);
        // The inputs are recorded only once the picture exists, so they describe the raster that
        // is held.
        rasterText_ = text_;
        rasterPixels_ = px;
        rasterWrap_ = wrapPx;
        rasterSpacing_ = lineSpacing_;
        rasterAlign_ = alignment_;
        rasterFont_ = fontPath;
    }
    SDL_Texture* texture = TextureCache::For(paint.target->sdl).Get(raster_);
    if (!texture) return;
    // Pixels go back to UI units: 150 pixels at 1.5 per unit span 100 units.
    float bw = raster_->width / paint.unitPixels, bh = raster_->height / paint.unitPixels;
    Vec2 f = AlignFactors(alignment_);
    const Rect& r = node.local;
    // Text larger than the rectangle leaves negative room and hangs over by the same factor: 140
    // wide in 100 at 0.5 starts 20 before the left edge.
    float x0 = r.x + (r.w - bw) * f.x, y0 = r.y + (r.h - bh) * f.y;
    const Affine2& m = paint.toTarget;
    // The corners run clockwise from the top left, with y growing upward in UI units.
    Vec2 quad[4] = {m.Apply({x0, y0 + bh}), m.Apply({x0 + bw, y0 + bh}), m.Apply({x0 + bw, y0}),
                    m.Apply({x0, y0})};
    detail::DrawUiQuad(*paint.target, texture, raster_->serial, quad, tint, raster_->width,
                       raster_->height);
}

}  // namespace platform
