#include "platform/render/image_source.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "platform/core/from_chars.h"
#include "platform/core/log.h"
#include "platform/render/picture_limits.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

// A needed size this much above a raster's gets a new raster; this much below, a smaller one.
constexpr float kGrowLimit = 1.25f;
constexpr float kShrinkLimit = 2.0f;
constexpr size_t kMaxRastersPerImage = 4;
// A raster this much larger than needed counts as made for the size (no settling needed).
constexpr float kSettledLimit = 1.1f;

uint64_t gDrawPass = 1;
bool gSettleWanted = false;
// The longest raster side; a sprite zoomed beyond it is drawn scaled up.
constexpr float kMaxRasterSide = 4096;
// The longest side of the whole image at a scale, of which only the opaque box is decoded:
// keeps pixel positions well inside int and float precision at an extreme zoom.
constexpr float kMaxCanvasSide = 1 << 20;
// Pixels of the nominal raster kept around the opaque box, so antialiased edges too faint to
// show at the nominal size are still decoded when zoomed in.
constexpr float kBoxMargin = 2;
// A box region this large a share of the whole image is decoded whole: nothing to save.
constexpr double kWholeShare = 0.9;

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

std::unordered_map<std::string, std::weak_ptr<ImageSource>>& SourceCache() {
    static std::unordered_map<std::string, std::weak_ptr<ImageSource>> cache;
    return cache;
}

// Converts to ARGB8888 (the software renderer's own format, so blits take the fast path) and
// keeps only the non-transparent box. Takes ownership of `decoded`.
std::shared_ptr<Raster> MakeRaster(SDL_Surface* decoded, float scale, std::string& error) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        error = std::string("cannot convert its pixels: ") + SDL_GetError();
        return nullptr;
    }
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    r->fullWidth = r->decodedWidth = argb->w;
    r->fullHeight = r->decodedHeight = argb->h;
    detail::PixelBox box = detail::OpaqueBox(argb);
    r->trimX = box.x;
    r->trimY = box.y;
    r->width = box.w;
    r->height = box.h;
    if (box.w > 0) {
        if (box.w == argb->w && box.h == argb->h) {
            r->pixels = argb;
            argb = nullptr;
        } else {
            SDL_Surface* part =
                SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!part) {
                SDL_FreeSurface(argb);
                error = std::string("out of memory for its pixels: ") + SDL_GetError();
                return nullptr;
            }
            for (int y = 0; y < box.h; ++y)
                std::memcpy(static_cast<uint8_t*>(part->pixels) + y * part->pitch,
                            static_cast<const uint8_t*>(argb->pixels) + (y + box.y) * argb->pitch +
                                box.x * 4,
                            static_cast<size_t>(box.w) * 4);
            r->pixels = part;
        }
    }
    if (argb) SDL_FreeSurface(argb);
    return r;
}

std::optional<float> ParseLength(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    float number = 0;
    auto [end, ec] = FloatFromChars(v.data(), v.data() + v.size(), number);
    if (ec != std::errc()) return std::nullopt;
    std::string_view unit(end, v.data() + v.size() - end);
    // The units SDL_image's rasterizer converts at 96 dots an inch; the rest (%, em) depend on
    // context, and the caller falls back to a real rasterization.
    constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f},    {"px", 1.f},          {"pt", 96.f / 72.f},
        {"pc", 16.f}, {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
        {"in", 96.f}};
    for (auto& [name, factor] : kUnits)
        if (unit == name) return number * factor;
    return std::nullopt;
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

struct XmlAttr {
    std::string_view name, value;
    size_t begin = 0, end = 0;  // the whole name="value" in the text
};

struct XmlTag {
    std::string_view name;
    std::vector<XmlAttr> attrs;
    bool closing = false, selfClosing = false;
    size_t end = 0;  // just past the '>'

    const XmlAttr* Find(std::string_view n) const {
        for (const XmlAttr& a : attrs)
            if (a.name == n) return &a;
        return nullptr;
    }
};

// The tag that opens at text[at] == '<'; none when it is cut off or a value is not quoted.
std::optional<XmlTag> ReadTag(std::string_view text, size_t at) {
    XmlTag tag;
    size_t i = at + 1;
    if (i < text.size() && text[i] == '/') tag.closing = true, ++i;
    size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    tag.name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && text[i] != '>') {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        tag.selfClosing = false;
        XmlAttr a;
        a.begin = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' && text[i] != '/' &&
               !IsSpace(text[i]))
            ++i;
        a.name = text.substr(a.begin, i - a.begin);
        size_t j = i;
        while (j < text.size() && IsSpace(text[j])) ++j;
        if (j >= text.size() || text[j] != '=') continue;  // a bare name carries no value
        ++j;
        while (j < text.size() && IsSpace(text[j])) ++j;
        if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) return std::nullopt;
        char quote = text[j++];
        size_t valueEnd = text.find(quote, j);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        a.value = text.substr(j, valueEnd - j);
        a.end = i = valueEnd + 1;
        tag.attrs.push_back(a);
    }
    if (i >= text.size()) return std::nullopt;
    tag.end = i + 1;
    return tag;
}

// The root element with the attributes that size it, read as SDL_image's rasterizer reads them.
struct SvgRoot {
    XmlTag tag;
    std::optional<float> width, height;  // none when absent or not a plain length
    bool widthGiven = false, heightGiven = false;
    int viewNumbers = 0;  // how many numbers the viewBox held; 4 when it is usable
    float view[4] = {};
};

std::optional<SvgRoot> ReadSvgRoot(std::string_view text) {
    size_t at = detail::FindSvgRoot(text);
    if (at == std::string_view::npos) return std::nullopt;
    auto tag = ReadTag(text, at);
    if (!tag) return std::nullopt;
    SvgRoot root;
    for (const XmlAttr& a : tag->attrs) {
        if (a.name == "width") {
            root.widthGiven = true;
            root.width = ParseLength(a.value);
        } else if (a.name == "height") {
            root.heightGiven = true;
            root.height = ParseLength(a.value);
        } else if (a.name == "viewBox") {
            root.viewNumbers = 0;
            const char* p = a.value.data();
            const char* end = p + a.value.size();
            while (root.viewNumbers < 4 && p < end) {
                while (p < end && (IsSpace(*p) || *p == ',')) ++p;
                auto [q, ec] = FloatFromChars(p, end, root.view[root.viewNumbers]);
                if (ec != std::errc()) break;
                p = q;
                ++root.viewNumbers;
            }
        }
    }
    root.tag = std::move(*tag);
    return root;
}

std::optional<Vec2> NominalSizeOf(const SvgRoot& root) {
    // A length it cannot read: let the rasterizer decide.
    if ((root.widthGiven && !root.width) || (root.heightGiven && !root.height)) return std::nullopt;
    // A zero or missing length falls back to the view box, as the rasterizer does.
    bool view = root.viewNumbers == 4;
    float w = root.width && *root.width > 0 ? *root.width : view ? root.view[2] : 0;
    float h = root.height && *root.height > 0 ? *root.height : view ? root.view[3] : 0;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    return Vec2{w, h};
}

// Properties whose percentages are of something other than the viewport.
bool PercentIsLocal(std::string_view property) {
    for (std::string_view p :
         {"offset", "opacity", "fill-opacity", "stroke-opacity", "stop-opacity"})
        if (property == p) return true;
    return false;
}

std::string_view Trim(std::string_view v) {
    while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
    return v;
}

// Whether an attribute holds a percentage the rasterizer takes of the viewBox (lengths,
// positions, user-space gradient ends). `boxRelative`: a gradient in object-bounding-box units,
// whose percentages are of the shape it fills.
bool PercentOfViewport(const XmlAttr& a, bool boxRelative) {
    if (a.value.find('%') == std::string_view::npos) return false;
    if (boxRelative || PercentIsLocal(a.name)) return false;
    if (a.name != "style") return true;
    std::string_view rest = a.value;
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view decl = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        if (decl.substr(colon + 1).find('%') != std::string_view::npos &&
            !PercentIsLocal(Trim(decl.substr(0, colon))))
            return true;
    }
    return false;
}

// Whether the document after its root tag would draw differently under a new root viewBox in
// more than the visible region. Comments and declarations end at the first '>', as the
// rasterizer's parser ends them.
bool ViewSensitive(std::string_view text, size_t from) {
    bool inStyle = false;
    size_t at = from;
    while (true) {
        size_t open = text.find('<', at);
        std::string_view content =
            text.substr(at, open == std::string_view::npos ? open : open - at);
        if (inStyle && content.find('%') != std::string_view::npos) return true;
        if (open == std::string_view::npos) return false;
        if (open + 1 < text.size() && (text[open + 1] == '!' || text[open + 1] == '?')) {
            size_t close = text.find('>', open);
            if (close == std::string_view::npos) return false;
            if (inStyle && text.substr(open, close - open).find('%') != std::string_view::npos)
                return true;
            at = close + 1;
            continue;
        }
        auto tag = ReadTag(text, open);
        if (!tag) return true;  // unreadable here: rasterize the whole document as it is
        at = tag->end;
        if (tag->closing) {
            if (tag->name == "style") inStyle = false;
            continue;
        }
        // A nested <svg> sets the viewBox again, over the one the crop writes.
        if (tag->name == "svg") return true;
        if (tag->name == "style" && !tag->selfClosing) inStyle = true;
        bool linear = tag->name == "linearGradient", radial = tag->name == "radialGradient";
        const XmlAttr* units = tag->Find("gradientUnits");
        bool userSpace = (linear || radial) && units && units->value != "objectBoundingBox";
        if (userSpace) {
            // A missing end defaults to a percentage of the viewport.
            static constexpr std::string_view kLinear[] = {"x1", "y1", "x2", "y2"};
            static constexpr std::string_view kRadial[] = {"cx", "cy", "r"};
            for (std::string_view n : linear ? std::span<const std::string_view>(kLinear)
                                             : std::span<const std::string_view>(kRadial))
                if (!tag->Find(n)) return true;
        }
        for (const XmlAttr& a : tag->attrs)
            if (PercentOfViewport(a, (linear || radial) && !userSpace)) return true;
    }
}

}  // namespace

namespace detail {

size_t FindSvgRoot(std::string_view text) {
    size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return at;
        if (text.substr(at, 4) == "<!--") {
            at = text.find("-->", at);
            if (at == std::string_view::npos) return at;
            continue;
        }
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (text.substr(at, 4) == "<svg" &&
            (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/'))
            return at;
        ++at;
    }
}

std::optional<Vec2> SvgNominalSize(std::string_view text) {
    auto root = ReadSvgRoot(text);
    if (!root) return std::nullopt;
    return NominalSizeOf(*root);
}

std::optional<SvgFrame> CroppableSvgFrame(std::string_view text) {
    auto root = ReadSvgRoot(text);
    if (!root) return std::nullopt;
    auto size = NominalSizeOf(*root);
    if (!size) return std::nullopt;
    // A negative length or a partial viewBox: the rasterizer's reading is not worth guessing.
    if ((root->width && *root->width < 0) || (root->height && *root->height < 0))
        return std::nullopt;
    SvgFrame frame;
    frame.size = *size;
    if (root->viewNumbers == 4) {
        if (!(root->view[2] > 0) || !(root->view[3] > 0)) return std::nullopt;
        frame.scale = {size->x / root->view[2], size->y / root->view[3]};
        frame.offset = {-root->view[0], -root->view[1]};
    } else if (root->viewNumbers != 0) {
        return std::nullopt;
    }
    // The rasterizer stretches by default; where preserveAspectRatio is set and the aspects
    // differ, its alignment rules stray from browsers' in ways not worth copying.
    if (root->tag.Find("preserveAspectRatio") &&
        std::fabs(frame.scale.x - frame.scale.y) > 1e-5f * std::max(frame.scale.x, frame.scale.y))
        return std::nullopt;
    for (const XmlAttr& a : root->tag.attrs) {
        bool sizing = a.name == "width" || a.name == "height" || a.name == "viewBox" ||
                      a.name == "preserveAspectRatio";
        if (!sizing && PercentOfViewport(a, false)) return std::nullopt;
    }
    if (ViewSensitive(text, root->tag.end)) return std::nullopt;
    return frame;
}

std::string WithRootView(std::string_view text, Rect view, int widthPx, int heightPx) {
    size_t at = FindSvgRoot(text);
    if (at == std::string_view::npos) return {};
    auto tag = ReadTag(text, at);
    if (!tag) return {};
    std::string out(text.substr(0, at));
    out += "<svg";
    for (const XmlAttr& a : tag->attrs) {
        if (a.name == "width" || a.name == "height" || a.name == "viewBox" ||
            a.name == "preserveAspectRatio")
            continue;
        out += ' ';
        out += text.substr(a.begin, a.end - a.begin);
    }
    // to_chars: the same digits whatever the process locale is.
    auto number = [&out](float v) {
        char buf[32];
        auto [end, ec] = platform::FloatToChars(buf, buf + sizeof buf, v);
        out.append(buf, ec == std::errc() ? end : buf);
    };
    out += " width=\"" + std::to_string(widthPx) + "\" height=\"" + std::to_string(heightPx) +
           "\" viewBox=\"";
    number(view.x);
    out += ' ';
    number(view.y);
    out += ' ';
    number(view.w);
    out += ' ';
    number(view.h);
    // The box's aspect is the pixels' aspect up to rounding; "none" keeps that from moving it.
    out += "\" preserveAspectRatio=\"none\"";
    out += tag->selfClosing ? "/>" : ">";
    out += text.substr(tag->end);
    return out;
}

PixelBox OpaqueBox(SDL_Surface* s) {
    int minX = s->w, maxX = -1, minY = s->h, maxY = -1;
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        int first = -1, last = -1;
        for (int x = 0; x < s->w; ++x)
            if (row[x] >> 24) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = s->w - 1; x >= first; --x)
            if (row[x] >> 24) {
                last = x;
                break;
            }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    if (maxX < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace detail

Raster::~Raster() {
    if (pixels) SDL_FreeSurface(pixels);
}

ImageSource::ImageSource(std::string fullPath, std::string displayPath)
    : fullPath_(std::move(fullPath)), displayPath_(std::move(displayPath)) {
    vector_ = EndsWithNoCase(fullPath_, ".svg");
    if (displayPath_.empty()) displayPath_ = fullPath_;
}

std::shared_ptr<ImageSource> ImageSource::Get(const std::string& fullPath,
                                              const std::string& displayPath) {
    auto& cache = SourceCache();
    if (auto it = cache.find(fullPath); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    auto image = std::make_shared<ImageSource>(fullPath, displayPath);
    cache[fullPath] = image;
    if (cache.size() > 256 && cache.size() % 64 == 0)
        std::erase_if(cache, [](auto& e) { return e.second.expired(); });
    return image;
}

void ImageSource::Fail(const std::string& reason) {
    failed_ = true;
    rasters_.clear();
    svgText_.clear();
    Log::Error("[render] cannot load image " + displayPath_ + ": " + reason);
}

bool ImageSource::Prepare() {
    if (prepared_) return !failed_;
    prepared_ = true;
    if (!vector_) {
        std::string bytes, why;
        if (!ReadPictureFile(fullPath_, bytes, why)) return Fail(why), false;
        SDL_Surface* decoded =
            IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!decoded) return Fail(IMG_GetError()), false;
        std::string error;
        auto r = MakeRaster(decoded, 1.f, error);
        if (!r) return Fail(error), false;
        natural_ = {static_cast<float>(r->fullWidth), static_cast<float>(r->fullHeight)};
        Keep(std::move(r));
        return true;
    }
    std::string readError;
    if (!ReadWholeFile(fullPath_, svgText_, &readError, DefaultPictureLimits().maxFileBytes))
        return Fail(readError), false;
    if (!InspectSvgText(svgText_, readError)) return Fail(readError), false;
    // The rasterizer leaks what it parsed from a file that is no SVG at all: check first.
    if (detail::FindSvgRoot(svgText_) == std::string_view::npos)
        return Fail("not an SVG file (it has no <svg> element)"), false;
    if (auto size = detail::SvgNominalSize(svgText_)) {
        natural_ = *size;
        frame_ = detail::CroppableSvgFrame(svgText_);
        return true;
    }
    // Sizes in relative units: rasterize at the nominal size once and read it off the result.
    SDL_RWops* rw = SDL_RWFromConstMem(svgText_.data(), static_cast<int>(svgText_.size()));
    SDL_Surface* nominal = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!nominal) return Fail(IMG_GetError()), false;
    natural_ = {static_cast<float>(nominal->w), static_cast<float>(nominal->h)};
    std::string error;
    auto r = MakeRaster(nominal, 1.f, error);
    if (!r) return Fail(error), false;
    Keep(std::move(r));
    return true;
}

std::optional<Vec2> ImageSource::NaturalSize() {
    if (!Prepare()) return std::nullopt;
    return natural_;
}

std::shared_ptr<const Raster> ImageSource::Keep(std::shared_ptr<const Raster> r) {
    if (rasters_.size() >= kMaxRastersPerImage) {
        auto oldest = std::min_element(rasters_.begin(), rasters_.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        rasters_.erase(oldest);
    }
    rasters_.push_back({r, ++useClock_, gDrawPass});
    return r;
}

void ImageSource::BeginDrawPass() {
    ++gDrawPass;
}

bool ImageSource::TakeSettleRequest() {
    return std::exchange(gSettleWanted, false);
}

bool ImageSource::SteadyScale(float scale) {
    auto same = [scale](float s) { return std::fabs(s - scale) <= scale * 0.001f; };
    for (Request& r : recent_) {
        if (!same(r.scale)) continue;
        if (r.pass != gDrawPass) {  // the first ask in this pass decides for all of it
            r.steady = r.pass + 1 == gDrawPass;
            r.pass = gDrawPass;
        }
        return r.steady;
    }
    Request fresh{scale, gDrawPass, false};
    if (recent_.size() < kMaxRastersPerImage) recent_.push_back(fresh);
    else *std::min_element(recent_.begin(), recent_.end(), [](auto& a, auto& b) { return a.pass < b.pass; }) = fresh;
    return false;
}

std::shared_ptr<const Raster> ImageSource::Rasterize(float scale) {
    int w = std::max(1, static_cast<int>(std::lround(natural_.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(natural_.y * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(svgText_.data(), static_cast<int>(svgText_.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return Fail(IMG_GetError()), nullptr;
    // The rasterizer fits the picture inside w x h keeping its aspect: the smaller factor rules.
    float actual = std::min(w / natural_.x, h / natural_.y);
    std::string error;
    auto r = MakeRaster(s, actual, error);
    if (!r) return Fail(error), nullptr;
    // The opaque box is learnt once, from the first raster at the nominal size (or as near
    // as the side limit allows), with a margin of two of its pixels for its antialiasing.
    if (!opaqueBox_ && scale >= NominalScale()) {
        opaqueBox_ = r->Empty() ? Rect{}
                                : Rect{r->trimX / actual, r->trimY / actual, r->width / actual,
                                       r->height / actual};
        boxMargin_ = kBoxMargin / std::min(actual, 1.f);
    }
    return Keep(std::move(r));
}

std::shared_ptr<const Raster> ImageSource::RasterizeBox(float scale) {
    // The pixel grid of a whole raster at this scale, so that the box's pixels are its pixels.
    int w = std::max(1, static_cast<int>(std::lround(natural_.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(natural_.y * scale)));
    float s = std::min(w / natural_.x, h / natural_.y);
    int fullW = static_cast<int>(std::ceil(natural_.x * s));
    int fullH = static_cast<int>(std::ceil(natural_.y * s));
    const Rect& box = *opaqueBox_;
    if (box.w <= 0) {
        auto empty = std::make_shared<Raster>();
        empty->scale = s;
        empty->fullWidth = fullW;
        empty->fullHeight = fullH;
        return Keep(std::move(empty));
    }
    int x0 = std::clamp(static_cast<int>(std::floor((box.x - boxMargin_) * s)), 0, fullW);
    int y0 = std::clamp(static_cast<int>(std::floor((box.y - boxMargin_) * s)), 0, fullH);
    int x1 = std::clamp(static_cast<int>(std::ceil((box.x + box.w + boxMargin_) * s)), 0, fullW);
    int y1 = std::clamp(static_cast<int>(std::ceil((box.y + box.h + boxMargin_) * s)), 0, fullH);
    int pw = x1 - x0, ph = y1 - y0;
    float wholeScale = std::min(scale, kMaxRasterSide / std::max(natural_.x, natural_.y));
    if (pw <= 0 || ph <= 0 || double(pw) * ph >= kWholeShare * double(fullW) * fullH)
        return Rasterize(wholeScale);
    // Target pixel = (user + offset) * frame scale * s, solved for the box's corner and size.
    const detail::SvgFrame& f = *frame_;
    double kx = double(s) * f.scale.x, ky = double(s) * f.scale.y;
    Rect view{static_cast<float>(x0 / kx - f.offset.x), static_cast<float>(y0 / ky - f.offset.y),
              static_cast<float>(pw / kx), static_cast<float>(ph / ky)};
    std::string part = detail::WithRootView(svgText_, view, pw, ph);
    SDL_RWops* rw = SDL_RWFromConstMem(part.data(), static_cast<int>(part.size()));
    SDL_Surface* decoded = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : nullptr;
    if (rw) SDL_RWclose(rw);
    // The whole document decoded before; if the rewritten one does not, stop cropping it.
    if (!decoded) {
        Log::Warning("[render] " + displayPath_ + ": cannot rasterize a part of it (" +
                     IMG_GetError() + "); rasterizing it whole");
        frame_.reset();
        return Rasterize(wholeScale);
    }
    std::string error;
    auto r = MakeRaster(decoded, s, error);
    if (!r) return Fail(error), nullptr;
    // Drawn up to a side of the region that is not the canvas's side: the picture reaches past
    // its nominal box at this size (the rasterizer's strokes can grow spikes at a cusp when
    // zoomed). Decode it whole, and widen the box so larger sizes take that part in too.
    bool clipped = !r->Empty() && ((r->trimX == 0 && x0 > 0) || (r->trimY == 0 && y0 > 0) ||
                                   (r->trimX + r->width == r->decodedWidth && x1 < fullW) ||
                                   (r->trimY + r->height == r->decodedHeight && y1 < fullH));
    if (clipped) {
        auto whole = Rasterize(wholeScale);
        if (whole && !whole->Empty()) {
            float k = whole->scale;
            float left = std::min(box.x, whole->trimX / k), top = std::min(box.y, whole->trimY / k);
            float right = std::max(box.x + box.w, (whole->trimX + whole->width) / k);
            float bottom = std::max(box.y + box.h, (whole->trimY + whole->height) / k);
            opaqueBox_ = Rect{left, top, right - left, bottom - top};
        }
        return whole;
    }
    r->fullWidth = fullW;
    r->fullHeight = fullH;
    if (!r->Empty()) {
        r->trimX += x0;
        r->trimY += y0;
    }
    return Keep(std::move(r));
}

float ImageSource::NominalScale() const {
    return std::min(1.f, kMaxRasterSide / std::max(natural_.x, natural_.y));
}

float ImageSource::LongestDecodedSide() const {
    float longest = std::max(natural_.x, natural_.y);
    if (!frame_ || !opaqueBox_ || opaqueBox_->w <= 0) return longest;
    float w = std::min(opaqueBox_->w + 2 * boxMargin_, natural_.x);
    float h = std::min(opaqueBox_->h + 2 * boxMargin_, natural_.y);
    return std::max(w, h);
}

std::shared_ptr<const Raster> ImageSource::RasterFor(float scale) {
    if (!Prepare()) return nullptr;
    ++useClock_;
    if (!vector_) {
        rasters_.front().lastUse = useClock_;
        return rasters_.front().raster;
    }
    float longest = std::max(natural_.x, natural_.y);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // Zoomed in on a croppable SVG: find its opaque box at the nominal size first, so that this
    // raster and every larger one decode only that box.
    if (frame_ && !opaqueBox_ && scale > NominalScale() && !Rasterize(NominalScale()))
        return nullptr;
    // Two pixels spare for rounding the box outwards.
    float maxScale =
        std::min((kMaxRasterSide - 2) / LongestDecodedSide(), kMaxCanvasSide / longest);
    scale = std::clamp(scale, 1.f / longest, std::max(maxScale, 1.f / longest));
    // Prefer the smallest raster at least as big as needed (and not far too big); else a
    // slightly small one; else make a new one for exactly this size.
    Slot* up = nullptr;
    Slot* down = nullptr;
    for (auto& slot : rasters_) {
        float r = slot.raster->scale;
        if (r >= scale * 0.999f && r <= scale * kShrinkLimit) {
            if (!up || r < up->raster->scale) up = &slot;
        } else if (r < scale && r * kGrowLimit >= scale) {
            if (!down || r > down->raster->scale) down = &slot;
        }
    }
    bool steady = SteadyScale(scale);
    if (Slot* hit = up ? up : down) {
        float ratio = hit->raster->scale / scale;
        bool close = ratio >= 0.999f && ratio <= kSettledLimit;
        // Every kept raster shows in this pass: making another would push one out that is
        // needed now, so the stand-in stays.
        bool roomy = rasters_.size() < kMaxRastersPerImage ||
                     std::any_of(rasters_.begin(), rasters_.end(), [](auto& s) { return s.lastPass != gDrawPass; });
        if (close || !steady || !roomy) {
            hit->lastUse = useClock_;
            hit->lastPass = gDrawPass;
            if (!close && roomy) gSettleWanted = true;
            return hit->raster;
        }
    }
    return frame_ && opaqueBox_ ? RasterizeBox(scale) : Rasterize(scale);
}

std::vector<std::shared_ptr<const Raster>> ImageSource::Rasters() const {
    std::vector<std::shared_ptr<const Raster>> out;
    for (auto& slot : rasters_) out.push_back(slot.raster);
    return out;
}

std::optional<Rect> ImageSource::OpaqueRect() {
    if (!Prepare()) return std::nullopt;
    if (opaqueBox_) return *opaqueBox_;
    std::shared_ptr<const Raster> r = rasters_.empty() ? Rasterize(1.f) : rasters_.back().raster;
    if (!r) return std::nullopt;
    if (r->Empty()) return Rect{};
    return Rect{r->trimX / r->scale, r->trimY / r->scale, r->width / r->scale,
                r->height / r->scale};
}

// --- textures ------------------------------------------------------------------------------

namespace {
std::unordered_map<SDL_Renderer*, std::unique_ptr<TextureCache>>& Caches() {
    static std::unordered_map<SDL_Renderer*, std::unique_ptr<TextureCache>> caches;
    return caches;
}
}  // namespace

TextureCache& TextureCache::For(SDL_Renderer* renderer) {
    auto& slot = Caches()[renderer];
    if (!slot) slot = std::make_unique<TextureCache>(renderer);
    return *slot;
}

void TextureCache::Release(SDL_Renderer* renderer) {
    Caches().erase(renderer);
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<const Raster>& raster) {
    if (!raster || raster->Empty()) return nullptr;
    auto it = entries_.find(raster.get());
    if (it != entries_.end()) {
        // The same address may belong to a newer raster once the old one is freed.
        if (it->second.raster.lock() == raster) return it->second.texture;
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
    }
    if (entries_.size() >= sweepAt_) {
        Sweep();
        sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, raster->pixels);
    if (!t) {
        Log::Error(std::string("[render] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    entries_[raster.get()] = {raster, t};
    return t;
}

void TextureCache::Sweep() {
    std::erase_if(entries_, [](auto& e) {
        if (!e.second.raster.expired()) return false;
        SDL_DestroyTexture(e.second.texture);
        return true;
    });
}

}  // namespace platform
