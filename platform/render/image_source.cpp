#include "platform/render/image_source.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>
#include <utility>

#include "platform/core/log.h"
#include "platform/render/picture_limits.h"
#include "platform/render/worker_pool.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

// A picture a cut would leave at least this share of is rasterized whole: nothing to save.
constexpr double kWholeShare = 0.9;
// How far a picture's size may stray from the asked size so that its cuts can be exact.
constexpr float kSizeSlack = 0.003f;
// The longest side of a picture that cannot be cut; the whole is held to it.
constexpr float kMaxRasterSide = 4096;
// The longest side of the whole picture at a scale, of which only a part is decoded: keeps
// pixel positions well inside int and float precision at an extreme zoom.
constexpr float kMaxCanvasSide = 1 << 20;
constexpr size_t kDefaultBudget = size_t(64) << 20;
// The most pixels decoded for one cut (the region and what lies above and left of it).
constexpr double kMaxDecodeArea = 6.0 * 1024 * 1024;
// Nominal pixels spare around the opaque box, for antialiased edges too faint to show there.
constexpr float kBoxMargin = 2;

uint64_t gDrawPass = 1;
size_t gBudget = kDefaultBudget;
std::atomic<uint64_t> gFinishedJobs{0};

std::vector<ImageSource*>& LiveSources() {
    static std::vector<ImageSource*> live;
    return live;
}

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
// keeps only the non-transparent box of its part keepX, keepY, keepW, keepH (keepW < 0: all).
// Takes ownership of `decoded`. Safe on any thread.
std::shared_ptr<Raster> MakeRaster(SDL_Surface* decoded, float scale, std::string& error,
                                   int keepX = 0, int keepY = 0, int keepW = -1,
                                   int keepH = -1) {
    SDL_Surface* argb = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // In place where the pixel size allows: a zoomed raster is megabytes.
        if (decoded->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(decoded) &&
            SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels,
                              decoded->pitch, SDL_PIXELFORMAT_ARGB8888, decoded->pixels,
                              decoded->pitch) == 0) {
            argb = SDL_CreateRGBSurfaceWithFormatFrom(decoded->pixels, decoded->w, decoded->h,
                                                      32, decoded->pitch,
                                                      SDL_PIXELFORMAT_ARGB8888);
            if (argb) {
                // The new header takes over the pixels, and frees them as they were made.
                argb->flags = (argb->flags & ~SDL_PREALLOC) | (decoded->flags & SDL_SIMD_ALIGNED);
                decoded->flags |= SDL_PREALLOC;
            }
        } else {
            argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        }
        SDL_FreeSurface(decoded);
    }
    if (!argb) {
        error = std::string("cannot convert its pixels: ") + SDL_GetError();
        return nullptr;
    }
    if (keepW < 0) keepW = argb->w, keepH = argb->h;
    keepX = std::clamp(keepX, 0, argb->w);
    keepY = std::clamp(keepY, 0, argb->h);
    keepW = std::clamp(keepW, 0, argb->w - keepX);
    keepH = std::clamp(keepH, 0, argb->h - keepY);
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    r->fullWidth = r->decodedWidth = argb->w;
    r->fullHeight = r->decodedHeight = argb->h;
    detail::PixelBox box = detail::OpaqueBox(argb, keepX, keepY, keepW, keepH);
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
    if (r->pixels) {
        r->opaque = true;
        for (int y = 0; y < r->height && r->opaque; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(r->pixels->pixels) + y * r->pixels->pitch);
            for (int x = 0; x < r->width; ++x)
                if ((row[x] >> 24) != 0xff) {
                    r->opaque = false;
                    break;
                }
        }
    }
    return r;
}

std::optional<float> ParseLength(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    float number = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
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
                auto [q, ec] = std::from_chars(p, end, root.view[root.viewNumbers]);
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

size_t FindSvgRoot(std::string_view text, size_t from) {
    size_t at = from;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return at;
        // Comments and declarations end at their first '>' for the rasterizer, "-->" or not:
        // an <svg> after such a '>' is an element to it, so it is one here too.
        if (at + 1 < text.size() && (text[at + 1] == '!' || text[at + 1] == '?')) {
            at = text.find('>', at);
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
    // Every later <svg> element sets the picture's size again for the rasterizer.
    for (size_t at = FindSvgRoot(text, root->tag.end); at != std::string_view::npos;
         at = FindSvgRoot(text, at + 4)) {
        auto nested = ReadSvgRoot(text.substr(at));
        if (!nested) return std::nullopt;
        if (nested->widthGiven) root->widthGiven = true, root->width = nested->width;
        if (nested->heightGiven) root->heightGiven = true, root->height = nested->height;
        if (nested->viewNumbers) {
            root->viewNumbers = nested->viewNumbers;
            std::copy(std::begin(nested->view), std::end(nested->view), root->view);
        }
    }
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
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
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
    return OpaqueBox(s, 0, 0, s->w, s->h);
}

PixelBox OpaqueBox(SDL_Surface* s, int left, int top, int width, int height) {
    int right = left + width, bottom = top + height;
    int minX = right, maxX = -1, minY = bottom, maxY = -1;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            if (row[x] >> 24) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = right - 1; x >= first; --x)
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

// What a worker needs to make one raster, and what it hands back. The inputs are set before
// the job is posted and read only by the worker; the outputs are read once `done` is set.
struct ImageSource::Job {
    RasterKey key;
    std::shared_ptr<const std::string> text;  // the whole document
    bool whole = true;                        // rasterize the document as it is, else `view`
    Rect view;                                // user units, for a cut
    float scale = 1;
    int fullWidth = 0, fullHeight = 0;
    std::atomic<bool> done{false};
    WorkerPool::TaskPtr task;
    std::shared_ptr<Raster> result;
    std::string error;

    void Run() {
        int w = key.width, h = key.height;
        std::string cut;
        if (!whole) {
            w = key.x1 - key.decodeX;
            h = key.y1 - key.decodeY;
            // The region may reach past the canvas so that it stays on the lattice; what lies
            // beyond is cropped off below, as the whole raster's edge crops it. The root keeps
            // one user unit a nominal pixel and the rasterizer scales it by w / view width,
            // which is the whole raster's scale exactly: the same arithmetic, shifted.
            cut = key.approx ? detail::WithRootView(*text, view, w, h)
                             : detail::WithRootView(*text, view, static_cast<int>(view.w),
                                                    static_cast<int>(view.h));
        }
        const std::string& doc = whole ? *text : cut;
        SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
        SDL_Surface* decoded = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!decoded) {
            error = IMG_GetError();
            if (error.empty()) error = "the rasterizer gave no picture";
        } else if (whole) {
            result = MakeRaster(decoded, scale, error);
        } else {
            int kx = key.x0 - key.decodeX, ky = key.y0 - key.decodeY;
            result = MakeRaster(decoded, scale, error, kx, ky,
                                std::min(key.x1, fullWidth) - key.x0,
                                std::min(key.y1, fullHeight) - key.y0);
            if (result) {
                result->trimX += key.decodeX;
                result->trimY += key.decodeY;
            }
        }
        if (result) {
            result->key = key;
            result->fullWidth = fullWidth;
            result->fullHeight = fullHeight;
        }
        done.store(true, std::memory_order_release);
        gFinishedJobs.fetch_add(1, std::memory_order_relaxed);
    }
};

ImageSource::ImageSource(std::string fullPath, std::string displayPath)
    : fullPath_(std::move(fullPath)), displayPath_(std::move(displayPath)) {
    vector_ = EndsWithNoCase(fullPath_, ".svg");
    if (displayPath_.empty()) displayPath_ = fullPath_;
    LiveSources().push_back(this);
}

ImageSource::~ImageSource() {
    auto& live = LiveSources();
    live.erase(std::find(live.begin(), live.end(), this));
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
    jobs_.clear();
    svgText_.reset();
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
        r->key = {r->fullWidth, r->fullHeight, 0, 0, r->fullWidth, r->fullHeight};
        opaque_ = r->Empty() ? Rect{} : Rect{float(r->trimX), float(r->trimY), float(r->width),
                                             float(r->height)};
        Keep(std::move(r));
        return true;
    }
    auto text = std::make_shared<std::string>();
    std::string readError;
    if (!ReadWholeFile(fullPath_, *text, &readError, DefaultPictureLimits().maxFileBytes))
        return Fail(readError), false;
    if (!InspectSvgText(*text, readError)) return Fail(readError), false;
    // The rasterizer leaks what it parsed from a file that is no SVG at all: check first.
    if (detail::FindSvgRoot(*text) == std::string_view::npos)
        return Fail("not an SVG file (it has no <svg> element)"), false;
    svgText_ = text;
    if (auto size = detail::SvgNominalSize(*text)) {
        natural_ = *size;
        frame_ = detail::CroppableSvgFrame(*text);
        // A gradient's colours are worked out from where each pixel is: a cut moved left or up
        // would shift them by rounding, so such pictures are decoded from the canvas's corner.
        gradients_ = text->find("Gradient") != std::string::npos;
        return true;
    }
    // Sizes in relative units: rasterize at the nominal size once and read it off the result.
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* nominal = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!nominal) return Fail(IMG_GetError()), false;
    natural_ = {static_cast<float>(nominal->w), static_cast<float>(nominal->h)};
    std::string error;
    auto r = MakeRaster(nominal, 1.f, error);
    if (!r) return Fail(error), false;
    r->key = {r->fullWidth, r->fullHeight, 0, 0, r->fullWidth, r->fullHeight};
    Keep(std::move(r));
    return true;
}

std::optional<Vec2> ImageSource::NaturalSize() {
    if (!Prepare()) return std::nullopt;
    return natural_;
}

bool ImageSource::Exact() const {
    // Cuts are exact when user units are nominal pixels on a whole-number canvas: then a cut
    // on whole user units that land on whole pixels adds and multiplies nothing the whole
    // raster does not.
    return frame_ && frame_->scale.x == 1 && frame_->scale.y == 1 &&
           frame_->offset.x == std::floor(frame_->offset.x) &&
           frame_->offset.y == std::floor(frame_->offset.y) &&
           natural_.x == std::floor(natural_.x) && natural_.y == std::floor(natural_.y) &&
           natural_.x >= 1 && natural_.y >= 1;
}

float ImageSource::ScaleOf(const RasterKey& key) const {
    if (!vector_) return 1;
    // As the rasterizer works it out: the smaller of the two fits.
    return std::min(static_cast<float>(key.width) / natural_.x,
                    static_cast<float>(key.height) / natural_.y);
}

namespace {
// The whole raster's size at scale s, as the rasterizer sizes its surface.
int FullSide(float natural, float s) {
    return static_cast<int>(std::ceil(natural * s));
}
}  // namespace

RasterKey ImageSource::KeyFor(float scale) {
    if (!Prepare()) return {};
    if (!vector_) return rasters_.empty() ? RasterKey{} : rasters_.front().raster->key;
    float longest = std::max(natural_.x, natural_.y);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    scale = std::clamp(scale, 1.f / longest, kMaxCanvasSide / longest);
    int w = std::max(1, static_cast<int>(std::lround(natural_.x * scale)));
    if (Exact()) {
        // Among widths a hair from the asked one, the one whose cut lattice is finest.
        int W = static_cast<int>(natural_.x);
        int spread = static_cast<int>(w * kSizeSlack);
        int best = w;
        long bestStep = w / std::gcd(w, W);
        for (int c = std::max(1, w - spread); c <= w + spread; ++c) {
            long step = c / std::gcd(c, W);
            if (step < bestStep || (step == bestStep && std::abs(c - w) < std::abs(best - w)))
                best = c, bestStep = step;
        }
        w = best;
        // Tall enough that the width decides the scale.
        float s = static_cast<float>(w) / natural_.x;
        int h = std::max(1, static_cast<int>(std::ceil(natural_.y * s)));
        while (static_cast<float>(h) / natural_.y < s) ++h;
        RasterKey key{w, h};
        key.x1 = FullSide(natural_.x, ScaleOf(key));
        key.y1 = FullSide(natural_.y, ScaleOf(key));
        return key;
    }
    int h = std::max(1, static_cast<int>(std::lround(natural_.y * scale)));
    RasterKey key{w, h};
    // A picture that cannot be cut is held to the side limit as a whole.
    float s = ScaleOf(key);
    if (std::max(natural_.x, natural_.y) * s > kMaxRasterSide) {
        float fit = kMaxRasterSide / std::max(natural_.x, natural_.y);
        key.width = std::max(1, static_cast<int>(natural_.x * fit));
        key.height = std::max(1, static_cast<int>(natural_.y * fit));
        s = ScaleOf(key);
    }
    key.x1 = FullSide(natural_.x, s);
    key.y1 = FullSide(natural_.y, s);
    return key;
}

RasterKey ImageSource::KeyForBox(int width, int height) {
    if (!Prepare()) return {};
    if (!vector_) return rasters_.empty() ? RasterKey{} : rasters_.front().raster->key;
    RasterKey key{std::max(1, width), std::max(1, height)};
    float s = ScaleOf(key);
    key.x1 = FullSide(natural_.x, s);
    key.y1 = FullSide(natural_.y, s);
    return key;
}

void ImageSource::Cut(RasterKey& key, int x0, int y0, int x1, int y1) {
    if (!vector_ || !Exact() || key.width <= 0) return;
    int fullW = FullSide(natural_.x, ScaleOf(key)), fullH = FullSide(natural_.y, ScaleOf(key));
    x0 = std::clamp(x0, 0, fullW);
    x1 = std::clamp(x1, 0, fullW);
    y0 = std::clamp(y0, 0, fullH);
    y1 = std::clamp(y1, 0, fullH);
    if (x1 <= x0 || y1 <= y0) {
        // Nothing of it shows: the smallest region, so nothing large is made for it.
        x1 = x0 + 1;
        y1 = y0 + 1;
    }
    // The lattice: user-unit steps of W / gcd(w, W) land on whole pixels, w / gcd(w, W) apart.
    int W = static_cast<int>(natural_.x);
    int g = std::gcd(key.width, W);
    int stepPx = key.width / g;
    // A lattice far coarser than what shows would decode far more than it: cut on pixels.
    bool approx = double(stepPx) * stepPx > kMaxDecodeArea / 16;
    if (approx) stepPx = 1;
    auto down = [stepPx](int v) { return v / stepPx * stepPx; };
    auto up = [stepPx](int v) { return (v + stepPx - 1) / stepPx * stepPx; };
    x0 = down(x0);
    y0 = down(y0);
    x1 = up(x1);
    y1 = up(y1);
    // Decoding starts above and left of the picture's opaque box (as the nominal raster shows
    // it, with two of its pixels spare), or at the canvas's corner while that is not known.
    auto decodeFrom = [&](int& dx, int& dy) {
        dx = dy = 0;
        if (opaque_ && opaque_->w > 0 && !gradients_) {
            float s = ScaleOf(key);
            dx = down(std::clamp(static_cast<int>(std::floor((opaque_->x - kBoxMargin) * s)), 0, x0));
            dy = down(std::clamp(static_cast<int>(std::floor((opaque_->y - kBoxMargin) * s)), 0, y0));
        }
        return double(x1 - dx) * (y1 - dy);
    };
    int dx, dy;
    // Far zoomed in, the box is worth learning first; and where even it is too far away, the
    // cut goes through the picture (exact but for rare rounding of an edge's antialiasing).
    if (decodeFrom(dx, dy) > kMaxDecodeArea && !opaque_ && !gradients_) {
        OpaqueRect();
        decodeFrom(dx, dy);
    }
    if (approx || double(x1 - dx) * (y1 - dy) > kMaxDecodeArea) dx = x0, dy = y0;
    if (double(std::min(x1, fullW) - dx) * (std::min(y1, fullH) - dy) >=
        kWholeShare * double(fullW) * fullH)
        return;
    key.x0 = x0;
    key.y0 = y0;
    key.x1 = x1;
    key.y1 = y1;
    key.decodeX = dx;
    key.decodeY = dy;
    key.approx = approx;
}

void ImageSource::Keep(std::shared_ptr<const Raster> r) {
    // A raster for a region that another one now covers is of no more use.
    std::erase_if(rasters_, [&](const Slot& s) { return r->key.Covers(s.raster->key); });
    rasters_.push_back({std::move(r), gDrawPass});
}

std::shared_ptr<ImageSource::Job> ImageSource::StartJob(const RasterKey& key, bool urgent) {
    for (auto& j : jobs_)
        if (j->key.Covers(key)) return j;
    auto job = std::make_shared<Job>();
    job->key = key;
    job->text = svgText_;
    job->scale = ScaleOf(key);
    job->fullWidth = FullSide(natural_.x, job->scale);
    job->fullHeight = FullSide(natural_.y, job->scale);
    job->whole = key.x0 == 0 && key.y0 == 0 && key.x1 >= job->fullWidth &&
                 key.y1 >= job->fullHeight;
    // Never a whole raster past what memory holds: such a key is made of its top-left part.
    if (job->whole && double(job->fullWidth) * job->fullHeight > 4 * kMaxDecodeArea) {
        RasterKey part = key;
        part.x1 = part.y1 = static_cast<int>(std::sqrt(kMaxDecodeArea));
        part.approx = true;
        job->key = part;
        job->whole = false;
    }
    if (!job->whole) {
        // Whole user units from the lattice; the viewBox is in the root's user units.
        double unitsPerPx = natural_.x / key.width;
        if (key.approx) {
            double s = job->scale;
            job->view = Rect{static_cast<float>(key.decodeX / s - frame_->offset.x),
                             static_cast<float>(key.decodeY / s - frame_->offset.y),
                             static_cast<float>((key.x1 - key.decodeX) / s),
                             static_cast<float>((key.y1 - key.decodeY) / s)};
        } else job->view =
            Rect{static_cast<float>(std::lround(key.decodeX * unitsPerPx) - frame_->offset.x),
                 static_cast<float>(std::lround(key.decodeY * unitsPerPx) - frame_->offset.y),
                 static_cast<float>(std::lround((key.x1 - key.decodeX) * unitsPerPx)),
                 static_cast<float>(std::lround((key.y1 - key.decodeY) * unitsPerPx))};
    }
    jobs_.push_back(job);
    std::weak_ptr<Job> weak = job;
    job->task = WorkerPool::Shared().Post(
        [weak] {
            // A job nobody waits for any more is skipped.
            if (auto j = weak.lock()) j->Run();
        },
        urgent);
    return job;
}

void ImageSource::Collect() {
    for (size_t i = 0; i < jobs_.size();) {
        auto& job = jobs_[i];
        if (!job->done.load(std::memory_order_acquire)) {
            ++i;
            continue;
        }
        std::shared_ptr<Job> finished = std::move(job);
        jobs_.erase(jobs_.begin() + static_cast<long>(i));
        if (!finished->result) {
            // The whole document decoded before; a cut of it that does not is rasterized whole.
            if (!finished->whole && !failed_) {
                Log::Warning("[render] " + displayPath_ + ": cannot rasterize a part of it (" +
                             finished->error + "); rasterizing it whole");
                frame_.reset();
                continue;
            }
            Fail(finished->error);
            return;
        }
        if (!opaque_ && finished->whole) {
            const Raster& r = *finished->result;
            opaque_ = r.Empty() ? Rect{}
                                : Rect{r.trimX / r.scale, r.trimY / r.scale, r.width / r.scale,
                                       r.height / r.scale};
        }
        Keep(std::move(finished->result));
    }
}

RasterPick ImageSource::Pick(const RasterKey& key, Need need) {
    RasterPick pick;
    if (!Prepare()) return pick;
    Collect();
    auto find = [&]() -> Slot* {
        for (auto& slot : rasters_)
            if (slot.raster->key.Covers(key)) return &slot;
        return nullptr;
    };
    Slot* sharp = !vector_ && !rasters_.empty() ? &rasters_.front() : find();
    if (!sharp && vector_ && need != Need::Look && !failed_) {
        auto job = StartJob(key, need != Need::Ahead);
        if (need == Need::Now) {
            WorkerPool::Shared().Wait(job->task);
            Collect();
            if (failed_) return pick;
            sharp = find();
            // A cut that failed is made again whole.
            if (!sharp && !frame_) {
                RasterKey whole = key;
                whole.x0 = whole.y0 = 0;
                whole.x1 = FullSide(natural_.x, ScaleOf(key));
                whole.y1 = FullSide(natural_.y, ScaleOf(key));
                auto again = StartJob(whole, true);
                WorkerPool::Shared().Wait(again->task);
                Collect();
                sharp = find();
            }
        }
    }
    if (sharp) {
        sharp->lastUse = gDrawPass;
        pick.raster = sharp->raster;
        pick.sharp = true;
        return pick;
    }
    // A stand-in: the raster nearest in scale among those that show the most of the region.
    float want = ScaleOf(key);
    Slot* best = nullptr;
    double bestCover = -1, bestRatio = 0;
    for (auto& slot : rasters_) {
        const Raster& r = *slot.raster;
        float k = want / r.scale;  // this raster's pixels to the key's
        double ax0 = std::max<double>(key.x0, r.key.x0 * k), ay0 = std::max<double>(key.y0, r.key.y0 * k);
        double ax1 = std::min<double>(key.x1, r.key.x1 * k), ay1 = std::min<double>(key.y1, r.key.y1 * k);
        double cover = std::max(0.0, ax1 - ax0) * std::max(0.0, ay1 - ay0);
        double ratio = std::fabs(std::log(double(r.scale) / want));
        if (!best || cover > bestCover * 1.01 || (cover >= bestCover * 0.99 && ratio < bestRatio))
            best = &slot, bestCover = cover, bestRatio = ratio;
    }
    if (best) {
        best->lastUse = gDrawPass;
        pick.raster = best->raster;
    }
    return pick;
}

std::shared_ptr<const Raster> ImageSource::RasterFor(float scale) {
    // A whole raster is held to the side limit; drawing at a larger zoom cuts it instead.
    if (Prepare() && vector_)
        scale = std::min(scale, kMaxRasterSide / std::max(natural_.x, natural_.y));
    RasterKey key = KeyFor(scale);
    if (failed_) return nullptr;
    return Pick(key, Need::Now).raster;
}

std::vector<std::shared_ptr<const Raster>> ImageSource::Rasters() const {
    std::vector<std::shared_ptr<const Raster>> out;
    for (auto& slot : rasters_) out.push_back(slot.raster);
    return out;
}

std::optional<Rect> ImageSource::OpaqueRect() {
    if (!Prepare()) return std::nullopt;
    if (opaque_) return *opaque_;
    auto r = Pick(KeyFor(1.f), Need::Now).raster;
    if (!r) return std::nullopt;
    opaque_ = r->Empty() ? Rect{}
                         : Rect{r->trimX / r->scale, r->trimY / r->scale, r->width / r->scale,
                                r->height / r->scale};
    return *opaque_;
}

void ImageSource::BeginDrawPass() {
    ++gDrawPass;
}

void ImageSource::EndDrawPass() {
    EnforceBudget();
}

void ImageSource::SetBudget(size_t bytes) {
    gBudget = bytes;
    EnforceBudget();
}

size_t ImageSource::Budget() {
    return gBudget;
}

uint64_t ImageSource::FinishedJobs() {
    return gFinishedJobs.load(std::memory_order_relaxed);
}

bool ImageSource::AnyBusy() {
    for (ImageSource* image : LiveSources())
        if (!image->jobs_.empty()) return true;
    return false;
}

size_t ImageSource::KeptBytes() {
    size_t total = 0;
    for (ImageSource* image : LiveSources())
        for (auto& slot : image->rasters_)
            total += slot.raster->Bytes() * (slot.raster->textured ? 2 : 1);
    return total;
}

void ImageSource::EnforceBudget() {
    size_t total = KeptBytes();
    if (total <= gBudget) return;
    struct Candidate {
        ImageSource* image;
        const Raster* raster;
        uint64_t lastUse;
    };
    std::vector<Candidate> candidates;
    for (ImageSource* image : LiveSources()) {
        if (!image->vector_) continue;  // a bitmap cannot be made again cheaply
        for (auto& slot : image->rasters_)
            if (slot.lastUse != gDrawPass)
                candidates.push_back({image, slot.raster.get(), slot.lastUse});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
    for (const Candidate& c : candidates) {
        if (total <= gBudget) break;
        total -= c.raster->Bytes() * (c.raster->textured ? 2 : 1);
        std::erase_if(c.image->rasters_, [&](const Slot& s) { return s.raster.get() == c.raster; });
    }
    TextureCache::SweepAll();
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
    raster->textured = true;
    entries_[raster.get()] = {raster, t};
    return t;
}

void TextureCache::SweepAll() {
    for (auto& [renderer, cache] : Caches()) cache->Sweep();
}

void TextureCache::Sweep() {
    std::erase_if(entries_, [](auto& e) {
        if (!e.second.raster.expired()) return false;
        SDL_DestroyTexture(e.second.texture);
        return true;
    });
}

}  // namespace platform
