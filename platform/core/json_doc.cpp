#include "platform/core/json_doc.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/from_chars.h"
#include "platform/core/huge_pages.h"
#include "platform/core/parts.h"

namespace platform {

using detail::JsonNode;
using detail::JsonNodes;

void JsonNodes::reserve(size_t n) {
    if (n <= capacity_) return;
    auto* grown = static_cast<JsonNode*>(std::malloc(n * sizeof(JsonNode)));
    if (!grown) throw std::bad_alloc();
    if (size_) std::memcpy(grown, data_.get(), size_ * sizeof(JsonNode));
    data_.reset(grown);
    capacity_ = n;
}

void JsonNodes::Free::operator()(JsonNode* p) const {
    std::free(p);
}

namespace {

// Thrown inside the parser only; Parse turns it into the error text.
struct ParseFailure {
    size_t line, column;
    std::string what;
    // For the engine's own files: a number beyond the double range reads as those readers
    // have always said it, without a place.
    std::string overflow;
};

// Where the parser is, as a player of the file would count: lines and columns from 1. Raw
// line breaks only ever occur between tokens, so the whitespace skipper keeps the count.
struct Place {
    size_t line = 1;
    const char* lineStart = nullptr;
};

std::string Printable(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    static const char* hex = "0123456789abcdef";
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Bytes a text may hold as they are: printable ASCII other than the quote and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// Whether eight bytes are all plain, tested a word at a time: a catalogue's scene is mostly
// long outline texts. Never true when one is not (a false "no" only sends the bytes to the
// byte-at-a-time loop).
bool AllPlain(const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const uint64_t quote = hasZero(w ^ (kOnes * '"'));
    const uint64_t backslash = hasZero(w ^ (kOnes * '\\'));
    const uint64_t control = (w - kOnes * 0x20) & ~w & kHigh;  // a byte below 0x20
    return ((w & kHigh) | quote | backslash | control) == 0;
}

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// Most numbers in a scene (coordinates such as 12.345) have few digits: with at most 15
// of them and a power of ten up to 22, the mantissa and the power are exact doubles and
// one multiplication or division rounds correctly. Anything else goes to the full reader.
// The text has been checked against the grammar already.
bool FastDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool negative = *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    for (; p != end && IsDigitChar(*p); ++p) {
        if (mantissa != 0 || *p != '0') ++digits;
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        if (digits > 15) return false;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && IsDigitChar(*p); ++p) {
            if (mantissa != 0 || *p != '0') ++digits;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            --scale;
            if (digits > 15) return false;
        }
    }
    if (p != end) {  // an exponent
        ++p;
        bool minus = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        int e = 0;
        for (; p != end; ++p) {
            e = e * 10 + (*p - '0');
            if (e > 1000) return false;
        }
        scale += minus ? -e : e;
    }
    if (scale < -22 || scale > 22) return false;
    double d = static_cast<double>(mantissa);
    d = scale < 0 ? d / kPow10[-scale] : d * kPow10[scale];
    out = negative ? -d : d;
    return true;
}

class Parser {
  public:
    Parser(char* text, size_t size, JsonNodes& nodes, bool repeatedNames, size_t threads = 1)
        : text_(text),
          p_(text),
          end_(text + size),
          nodes_(nodes),
          repeatedNames_(repeatedNames),
          threads_(threads) {
        place_.lineStart = text;
    }

    size_t ParallelLists() const { return parallelLists_; }

    void Document() {
        // A byte order mark is harmless at the very start.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        SkipSpace();
        if (p_ == end_) Fail("the file holds no JSON value");
        Value(0);
        SkipSpace();
        if (p_ != end_) Fail("unexpected " + Printable(*p_) + " after the JSON value");
    }

  private:
    [[noreturn]] void Fail(std::string what) const { FailAt(p_, std::move(what)); }
    // `at` is on the current line (no line break has been skipped since it).
    [[noreturn]] void FailAt(const char* at, std::string what) const {
        FailAt(at, place_, std::move(what));
    }
    [[noreturn]] void FailAt(const char* at, const Place& place, std::string what) const {
        throw ParseFailure{
            place.line, static_cast<size_t>(at - place.lineStart) + 1, std::move(what), {}};
    }
    [[noreturn]] void Unexpected(const char* expected) const {
        if (p_ == end_) Fail(std::string("unexpected end of input; expected ") + expected);
        Fail("unexpected " + Printable(*p_) + "; expected " + expected);
    }

    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            if (*p_ == '\n') {
                ++place_.line;
                place_.lineStart = p_ + 1;
            }
            ++p_;
        }
    }

    uint32_t Offset(const char* at) const { return static_cast<uint32_t>(at - text_); }

    uint32_t NewNode(JsonType type) {
        if (nodes_.size() >= std::numeric_limits<uint32_t>::max()) Fail("too many values");
        nodes_.emplace_back().type = type;
        return static_cast<uint32_t>(nodes_.size() - 1);
    }

    void Value(int depth) {
        if (p_ == end_) Unexpected("a value");
        switch (*p_) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"': {
                uint32_t n = NewNode(JsonType::String);
                auto [at, size] = String();
                nodes_[n].v.at = at;
                nodes_[n].size = size;
                nodes_[n].end = n + 1;
                return;
            }
            case 't':
                return Literal("true", JsonType::Bool, true);
            case 'f':
                return Literal("false", JsonType::Bool, false);
            case 'n':
                return Literal("null", JsonType::Null, false);
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Number();
                Unexpected("a value");
        }
    }

    void Literal(std::string_view word, JsonType type, bool flag) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            Fail("invalid literal; expected \"" + std::string(word) + "\"");
        p_ += word.size();
        uint32_t n = NewNode(type);
        nodes_[n].flag = flag;
        nodes_[n].end = n + 1;
    }

    void Number() {
        const char* start = p_;
        bool whole = true;
        if (*p_ == '-') ++p_;
        if (p_ == end_ || !IsDigit(*p_)) Fail("a number needs a digit after '-'");
        if (*p_ == '0') {
            ++p_;
            if (p_ != end_ && IsDigit(*p_))
                FailAt(start, "a number cannot start with 0 unless it is 0");
        } else {
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        }
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !IsDigit(*p_)) Fail("a number needs a digit after '.'");
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        }
        bool negativeExponent = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negativeExponent = *p_++ == '-';
            if (p_ == end_ || !IsDigit(*p_)) Fail("a number needs a digit in its exponent");
            while (p_ != end_ && IsDigit(*p_)) ++p_;
        }
        uint32_t n = NewNode(JsonType::Float);
        JsonNode& node = nodes_[n];
        node.end = n + 1;
        if (whole) {
            if (std::from_chars(start, p_, node.v.i).ec == std::errc()) {
                node.type = JsonType::Integer;
                return;
            }
            if (*start != '-' && std::from_chars(start, p_, node.v.u).ec == std::errc()) {
                node.type = JsonType::Unsigned;
                return;
            }
        }
        double d = 0;
        if (FastDecimal(start, p_, d)) {
            node.v.d = d;
            return;
        }
        // Whole numbers beyond 64 bits are kept as the nearest double.
        auto r = FloatFromChars(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            if (!negativeExponent) {
                std::string number(start, static_cast<const char*>(p_));
                throw ParseFailure{place_.line, static_cast<size_t>(start - place_.lineStart) + 1,
                                   "number " + number + " is too large",
                                   "number overflow parsing '" + number + "'"};
            }
            d = *start == '-' ? -0.0 : 0.0;  // too small to tell from zero
        } else if (r.ec != std::errc() || r.ptr != p_) {
            FailAt(start,
                   "cannot read the number " + std::string(start, static_cast<const char*>(p_)));
        }
        node.v.d = d;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    unsigned Hex4() {
        if (end_ - p_ < 4) Fail("a \\u escape needs four hex digits");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(p_[i]);
            if (h < 0) Fail("a \\u escape needs four hex digits");
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return v;
    }

    // Reads a text at p_ (on its opening quote), unescaping it in place; gives where the
    // unescaped bytes start and how many there are.
    std::pair<uint32_t, uint32_t> String() {
        const char* open = p_;
        ++p_;
        char* out = p_;
        const char* first = out;
        for (;;) {
            // Plain ASCII runs are the common case: copy them as they are.
            const char* run = p_;
            while (end_ - p_ >= 8 && AllPlain(p_)) p_ += 8;
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            size_t n = static_cast<size_t>(p_ - run);
            if (out != run) std::memmove(out, run, n);
            out += n;
            if (p_ == end_) FailAt(open, "a text is not closed (no ending '\"')");
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return {Offset(first), static_cast<uint32_t>(out - first)};
            }
            if (c < 0x20)
                Fail("a text cannot hold a raw control character (" + Printable(*p_) +
                     "); escape it");
            if (c >= 0x80) {
                size_t len = Utf8Length();
                if (out != p_) std::memmove(out, p_, len);
                out += len;
                p_ += len;
                continue;
            }
            // A backslash escape.
            ++p_;
            if (p_ == end_) FailAt(open, "a text is not closed (no ending '\"')");
            char e = *p_++;
            switch (e) {
                case '"':
                    *out++ = '"';
                    break;
                case '\\':
                    *out++ = '\\';
                    break;
                case '/':
                    *out++ = '/';
                    break;
                case 'b':
                    *out++ = '\b';
                    break;
                case 'f':
                    *out++ = '\f';
                    break;
                case 'n':
                    *out++ = '\n';
                    break;
                case 'r':
                    *out++ = '\r';
                    break;
                case 't':
                    *out++ = '\t';
                    break;
                case 'u': {
                    const char* escape = p_ - 2;
                    unsigned cp = Hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF)
                        FailAt(escape, "a \\u escape holds a lone low surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                            FailAt(escape,
                                   "a high surrogate \\u escape must be followed by a low one");
                        p_ += 2;
                        unsigned low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            FailAt(escape,
                                   "a high surrogate \\u escape must be followed by a low one");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    // The UTF-8 form is never longer than the escape it replaces.
                    out = EncodeUtf8(out, cp);
                    break;
                }
                default:
                    FailAt(p_ - 2, "unknown escape \\" + std::string(1, e) + " in a text");
            }
        }
    }

    static char* EncodeUtf8(char* out, unsigned cp) {
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }

    // The length of the well-formed UTF-8 sequence at p_ (no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    size_t Utf8Length() const {
        auto b = [&](size_t i) { return static_cast<unsigned char>(p_[i]); };
        auto cont = [&](size_t i) { return p_ + i < end_ && (b(i) & 0xC0) == 0x80; };
        unsigned char c = b(0);
        size_t len = 0;
        unsigned min1 = 0x80, max1 = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) min1 = 0xA0;
            if (c == 0xED) max1 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) min1 = 0x90;
            if (c == 0xF4) max1 = 0x8F;
        }
        bool ok = len > 0 && cont(1) && b(1) >= min1 && b(1) <= max1;
        for (size_t i = 2; ok && i < len; ++i) ok = cont(i);
        if (!ok) Fail("a text holds bytes that are not UTF-8 (" + Printable(*p_) + ")");
        return len;
    }

    void Array(int depth) {
        if (depth >= JsonDoc::kMaxDepth) Fail("lists and objects nest too deeply");
        uint32_t n = NewNode(JsonType::Array);
        ++p_;
        SkipSpace();
        uint32_t count = 0;
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else if (depth <= 1 && threads_ > 1 && ParallelElements(n, depth)) {
            return;
        } else {
            for (;;) {
                SkipSpace();
                Value(depth + 1);
                ++count;
                SkipSpace();
                if (p_ != end_ && *p_ == ',') {
                    ++p_;
                    continue;
                }
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    break;
                }
                Unexpected("',' or ']' in a list");
            }
        }
        nodes_[n].size = count;
        nodes_[n].end = static_cast<uint32_t>(nodes_.size());
    }

    void Object(int depth) {
        if (depth >= JsonDoc::kMaxDepth) Fail("lists and objects nest too deeply");
        uint32_t n = NewNode(JsonType::Object);
        ++p_;
        SkipSpace();
        uint32_t count = 0;
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                SkipSpace();
                if (p_ == end_ || *p_ != '"') Unexpected("a member name in quotes");
                const char* keyStart = p_;
                Place keyPlace = place_;
                auto [keyAt, keyLength] = String();
                if (keyLength > std::numeric_limits<uint16_t>::max())
                    FailAt(keyStart, keyPlace, "a member name is longer than 65,535 bytes");
                SkipSpace();
                if (p_ == end_ || *p_ != ':') Unexpected("':' after a member name");
                ++p_;
                SkipSpace();
                uint32_t child = static_cast<uint32_t>(nodes_.size());
                Value(depth + 1);
                nodes_[child].keyAt = keyAt;
                nodes_[child].keyLength = static_cast<uint16_t>(keyLength);
                ++count;
                if (!repeatedNames_) CheckUnique(n, child, keyStart, keyPlace);
                SkipSpace();
                if (p_ != end_ && *p_ == ',') {
                    ++p_;
                    continue;
                }
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    break;
                }
                Unexpected("',' or '}' in an object");
            }
        }
        nodes_[n].size = count;
        nodes_[n].end = static_cast<uint32_t>(nodes_.size());
    }

    // --- A long list parsed on several threads ---
    //
    // A scene's template list is most of its file. Its elements are found by a quick scan that
    // knows only texts and brackets, parsed in contiguous runs, each by a parser of its own into
    // nodes of its own, and joined in order: the nodes are the one-pass parse's exactly. Any
    // doubt (a run that does not parse, brackets that do not match) hands the list back to the
    // one-pass parse, with the text as it was, so its value and its errors are the same.

    static constexpr size_t kParallelBytes = size_t{1} << 20;
    static constexpr size_t kParallelElements = 64;

    struct ListScan {
        std::vector<const char*> commas;       // between the list's own elements
        std::vector<uint32_t> openingsBefore;  // values started before each of those commas
        const char* close = nullptr;           // the list's ']'
        uint32_t openings = 0;                 // ',', '[' and '{' outside texts, to ']'
        size_t lines = 0;                      // line breaks inside the list
        const char* lastLineBreak = nullptr;
        // Texts with escapes, as they were: unescaping rewrites them in place.
        std::vector<std::pair<char*, std::string>> escaped;
    };

    // From the first byte of the first element to the list's ']'; false when the list is
    // short, or not closed as it opened (the one-pass parse then says what is wrong).
    bool ScanList(ListScan& scan) const {
        int depth = 0;
        for (const char* p = p_; p != end_; ++p) {
            switch (*p) {
                case '"': {
                    // To the closing quote, eight plain bytes at a step (most texts are long
                    // outlines, most names a few bytes); an escape takes the byte after it.
                    const char* q = p + 1;
                    bool escapes = false;
                    for (;;) {
                        while (end_ - q >= 8 && AllPlain(q)) q += 8;
                        if (q == end_) return false;
                        if (*q == '"') break;
                        if (*q == '\\') {
                            escapes = true;
                            if (++q == end_) return false;
                        }
                        ++q;
                    }
                    if (escapes)
                        scan.escaped.emplace_back(text_ + (p + 1 - text_), std::string(p + 1, q));
                    p = q;
                    break;
                }
                case '[':
                case '{':
                    ++depth;
                    ++scan.openings;
                    break;
                case '}':
                    if (depth == 0) return false;
                    --depth;
                    break;
                case ']':
                    if (depth == 0) {
                        scan.close = p;
                        return static_cast<size_t>(p - p_) >= kParallelBytes &&
                               scan.commas.size() + 1 >= kParallelElements;
                    }
                    --depth;
                    break;
                case ',':
                    if (depth == 0) {
                        scan.commas.push_back(p);
                        scan.openingsBefore.push_back(scan.openings);
                    }
                    ++scan.openings;
                    break;
                case '\n':
                    ++scan.lines;
                    scan.lastLineBreak = p;
                    break;
                default:
                    break;
            }
        }
        return false;
    }

    // One run of elements: parsed alone up to its end, which is the comma after its last
    // element (or the list's ']').
    struct Run {
        size_t first = 0, last = 0;  // elements [first, last)
        JsonNodes nodes;
        bool ok = false;
    };

    bool ParallelElements(uint32_t list, int depth) {
        ListScan scan;
        if (!ScanList(scan)) return false;
        const size_t elements = scan.commas.size() + 1;
        auto startOf = [&](size_t i) { return i == 0 ? p_ : scan.commas[i - 1] + 1; };
        auto endOf = [&](size_t i) { return i < scan.commas.size() ? scan.commas[i] : scan.close; };
        // Values started before an element's first byte, so a run's share of the count bound.
        auto openingsAt = [&](size_t i) { return i == 0 ? 0 : scan.openingsBefore[i - 1] + 1; };
        auto openingsTo = [&](size_t i) {
            return i < scan.commas.size() ? scan.openingsBefore[i] : scan.openings;
        };
        // Runs of about equal bytes.
        std::vector<Run> runs;
        const size_t bytes = static_cast<size_t>(scan.close - p_);
        for (size_t r = 0, first = 0; r < threads_ && first < elements; ++r) {
            const char* target = p_ + bytes * (r + 1) / threads_;
            size_t last = r + 1 == threads_
                              ? elements
                              : static_cast<size_t>(std::lower_bound(scan.commas.begin(),
                                                                     scan.commas.end(), target) -
                                                    scan.commas.begin()) +
                                    1;
            last = std::clamp(last, first + 1, elements);
            runs.push_back({first, last, {}, false});
            first = last;
        }
        auto parse = [&](Run& run) {
            try {
                run.nodes.reserve(openingsTo(run.last - 1) - openingsAt(run.first) + 1);
                PreferHugePages(run.nodes.data(), run.nodes.capacity() * sizeof(JsonNode));
                Parser part(text_, startOf(run.first), endOf(run.last - 1), run.nodes,
                            repeatedNames_);
                run.ok = part.Elements(run.last - run.first, depth + 1);
            } catch (...) {
                run.ok = false;
            }
        };
        RunInParts(runs.size(), [&](size_t r, bool) { parse(runs[r]); });
        size_t total = nodes_.size();
        bool ok = true;
        for (const Run& run : runs) {
            ok = ok && run.ok;
            total += run.nodes.size();
        }
        if (!ok || total >= std::numeric_limits<uint32_t>::max()) {
            for (auto& [at, original] : scan.escaped)
                std::memcpy(at, original.data(), original.size());
            return false;
        }
        // Joined in order: a run's node indices move by the nodes before it.
        const size_t base = nodes_.size();
        nodes_.resize_for_overwrite(total);
        std::vector<size_t> at(runs.size(), base);
        for (size_t r = 1; r < runs.size(); ++r) at[r] = at[r - 1] + runs[r - 1].nodes.size();
        RunInParts(runs.size(), [&](size_t r, bool) {
            const auto shift = static_cast<uint32_t>(at[r]);
            JsonNode* out = nodes_.data() + at[r];
            for (const JsonNode& node : runs[r].nodes) {
                *out = node;
                out->end += shift;
                ++out;
            }
            runs[r].nodes = JsonNodes();
        });
        nodes_[list].size = static_cast<uint32_t>(elements);
        nodes_[list].end = static_cast<uint32_t>(nodes_.size());
        if (scan.lines) {
            place_.line += scan.lines;
            place_.lineStart = text_ + (scan.lastLineBreak + 1 - text_);
        }
        p_ = text_ + (scan.close + 1 - text_);
        ++parallelLists_;
        return true;
    }

    Parser(char* text, const char* from, const char* to, JsonNodes& nodes, bool repeatedNames)
        : text_(text),
          p_(text + (from - text)),
          end_(to),
          nodes_(nodes),
          repeatedNames_(repeatedNames),
          threads_(1) {
        place_.lineStart = p_;
    }

    // `count` list elements separated by commas, filling this parser's range exactly.
    bool Elements(size_t count, int depth) {
        for (size_t i = 0; i < count; ++i) {
            SkipSpace();
            Value(depth);
            SkipSpace();
            if (i + 1 < count) {
                if (p_ == end_ || *p_ != ',') return false;
                ++p_;
            }
        }
        return p_ == end_;
    }

    std::string_view KeyOf(uint32_t node) const {
        return {text_ + nodes_[node].keyAt, nodes_[node].keyLength};
    }

    // A repeated member name would silently hide the first value: refuse it. Small objects
    // compare with their earlier members; large ones keep a set of names.
    void CheckUnique(uint32_t object, uint32_t child, const char* keyStart, const Place& keyPlace) {
        std::string_view key = KeyOf(child);
        auto twice = [&] {
            FailAt(keyStart, keyPlace,
                   "the member name \"" + std::string(key) + "\" appears twice");
        };
        if (child - object <= 64) {
            for (uint32_t i = object + 1; i < child; i = nodes_[i].end)
                if (KeyOf(i) == key) twice();
            return;
        }
        auto& names = largeObjects_[object];
        if (names.empty())
            for (uint32_t i = object + 1; i < child; i = nodes_[i].end) names.insert(KeyOf(i));
        if (!names.insert(key).second) twice();
    }

    char* text_;
    char* p_;
    const char* end_;
    Place place_;
    JsonNodes& nodes_;
    bool repeatedNames_;
    size_t threads_;
    size_t parallelLists_ = 0;
    // Member-name sets of the (rare) objects too large for pairwise comparison.
    std::unordered_map<uint32_t, std::unordered_set<std::string_view>> largeObjects_;
};

}  // namespace

namespace {

// Commas, '[' and '{' in `text`, counted in parts on up to `threads` threads for a large one.
size_t CountOpenings(const std::string& text, size_t threads) {
    auto count = [&](size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = from; i < to; ++i) n += text[i] == ',' || text[i] == '[' || text[i] == '{';
        return n;
    };
    constexpr size_t kPart = size_t{4} << 20;
    const size_t parts = std::min(threads, text.size() / kPart);
    if (parts < 2) return count(0, text.size());
    std::vector<size_t> counts(parts);
    RunInParts(parts, [&](size_t p, bool) {
        counts[p] = count(text.size() * p / parts, text.size() * (p + 1) / parts);
    });
    size_t n = 0;
    for (size_t c : counts) n += c;
    return n;
}

}  // namespace

Result<> JsonDoc::Parse(std::string text, size_t threads) {
    return ParseAs(std::move(text), false, false, threads);
}

Result<> JsonDoc::ParseFile(std::string text, bool repeatedNames) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        const auto at = static_cast<const char*>(nul) - text.data();
        return Fail("a NUL byte at offset " + std::to_string(at) + " (content after the document)");
    }
    return ParseAs(std::move(text), true, repeatedNames);
}

Result<> JsonDoc::ParseAs(std::string text, bool plainOverflow, bool repeatedNames,
                          size_t threads) {
    nodes_.clear();
    parallelLists_ = 0;
    text_.reset();
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        return Fail("line 1, column 1: the file is too large (4 GB or more)");
    auto owned = std::make_unique<std::string>(std::move(text));
    // Every value but the first of a list or object follows a comma, so commas plus openings
    // plus one bound the count (texts may hold either, which only overestimates): the array
    // is made once, never regrown and copied.
    nodes_.reserve(1 + CountOpenings(*owned, threads));
    PreferHugePages(nodes_.data(), nodes_.capacity() * sizeof(JsonNode));
    try {
        Parser parser(owned->data(), owned->size(), nodes_, repeatedNames, threads);
        parser.Document();
        parallelLists_ = parser.ParallelLists();
        text_ = std::move(owned);
        return Ok();
    } catch (const ParseFailure& f) {
        nodes_.clear();
        if (plainOverflow && !f.overflow.empty()) return Fail(f.overflow);
        return Fail("line " + std::to_string(f.line) + ", column " + std::to_string(f.column) +
                    ": " + f.what);
    }
}

double JsonValue::AsDouble() const {
    switch (Type()) {
        case JsonType::Integer:
            return static_cast<double>(Node().v.i);
        case JsonType::Unsigned:
            return static_cast<double>(Node().v.u);
        case JsonType::Float:
            return Node().v.d;
        default:
            return 0;
    }
}

JsonValue::Iterator JsonValue::begin() const {
    if (!IsArray() && !IsObject()) return end();
    return {nodes_, text_, index_ + 1};
}

JsonValue::Iterator JsonValue::end() const {
    if (!nodes_) return {nullptr, nullptr, 0};
    return {nodes_, text_, Node().end};
}

JsonValue JsonValue::At(size_t i) const {
    if (i >= Size()) return {};
    auto it = begin();
    while (i--) ++it;
    return *it;
}

std::vector<JsonValue> JsonValue::MembersByName() const {
    std::vector<JsonValue> members;
    if (!IsObject()) return members;
    members.reserve(Size());
    for (JsonValue m : *this) members.push_back(m);
    std::sort(members.begin(), members.end(),
              [](const JsonValue& a, const JsonValue& b) { return a.Key() < b.Key(); });
    return members;
}

JsonValue JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return {};
    for (JsonValue member : *this)
        if (member.Key() == key) return member;
    return {};
}

JsonValue JsonValue::FindLast(std::string_view key) const {
    JsonValue found;
    if (!IsObject()) return found;
    for (JsonValue member : *this)
        if (member.Key() == key) found = member;
    return found;
}

bool ReadJsonNumber(std::string_view text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    // The grammar first: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    const char* q = p;
    if (q != end && *q == '-') ++q;
    if (q == end || !IsDigitChar(*q)) return false;
    if (*q == '0')
        ++q;
    else
        while (q != end && IsDigitChar(*q)) ++q;
    if (q != end && *q == '.') {
        ++q;
        if (q == end || !IsDigitChar(*q)) return false;
        while (q != end && IsDigitChar(*q)) ++q;
    }
    if (q != end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        if (q == end || !IsDigitChar(*q)) return false;
        while (q != end && IsDigitChar(*q)) ++q;
    }
    if (q != end) return false;
    if (FastDecimal(p, end, out)) return true;
    auto r = FloatFromChars(p, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

namespace {

// The fewest significant digits that read back as `d`, as "d.ddde+x". The web build's library
// has no floating-point to_chars, so there it asks printf for more digits until they do.
std::string_view ShortestScientific(double d, char* buf, size_t size) {
#if defined(__cpp_lib_to_chars)
    auto r = std::to_chars(buf, buf + size, d, std::chars_format::scientific);
    return {buf, static_cast<size_t>(r.ptr - buf)};
#else
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(buf, size, "%.*e", digits - 1, d);
        double back = 0;
        if (FloatFromChars(buf, buf + n, back).ec == std::errc() && back == d) break;
    }
    return {buf, static_cast<size_t>(n)};
#endif
}

// A double as the general JSON library writes it: the shortest digits that read back the same,
// in fixed notation from 1e-4 up to below 1e15 (with ".0" when whole), else as 1.5e+16.
void DumpDouble(double d, std::string& out) {
    if (d == 0) {
        out += std::signbit(d) ? "-0.0" : "0.0";
        return;
    }
    if (d < 0) out += '-', d = -d;
    char buf[40];
    std::string_view sci = ShortestScientific(d, buf, sizeof buf);
    size_t e = sci.find('e');
    std::string digits(1, sci[0]);
    if (e > 1) digits.append(sci.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // where the decimal point goes, counted in digits
    if (k <= n && n <= 15) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 15) {
        out.append(digits, 0, static_cast<size_t>(n));
        out += '.';
        out.append(digits, static_cast<size_t>(n));
    } else if (-4 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) out += '.', out.append(digits, 1);
        int x = n - 1;
        out += x < 0 ? "e-" : "e+";
        x = x < 0 ? -x : x;
        if (x < 10) out += '0';
        out += std::to_string(x);
    }
}

void DumpString(std::string_view s, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void DumpValue(const JsonValue& v, std::string& out) {
    switch (v.Type()) {
        case JsonType::Null:
            out += "null";
            return;
        case JsonType::Bool:
            out += v.AsBool() ? "true" : "false";
            return;
        case JsonType::Integer:
            out += std::to_string(v.AsInt64());
            return;
        case JsonType::Unsigned:
            out += std::to_string(v.AsUint64());
            return;
        case JsonType::Float:
            DumpDouble(v.AsDouble(), out);
            return;
        case JsonType::String:
            DumpString(v.AsString(), out);
            return;
        case JsonType::Array: {
            out += '[';
            bool first = true;
            for (JsonValue e : v) {
                if (!first) out += ',';
                first = false;
                DumpValue(e, out);
            }
            out += ']';
            return;
        }
        case JsonType::Object: {
            // Members by name, as the general library keeps them, so messages read the same.
            out += '{';
            bool first = true;
            for (const JsonValue& m : v.MembersByName()) {
                if (!first) out += ',';
                first = false;
                DumpString(m.Key(), out);
                out += ':';
                DumpValue(m, out);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
    std::string out;
    DumpString(text, out);
    return out;
}

std::string JsonValue::Dump() const {
    std::string out;
    if (*this) DumpValue(*this, out);
    return out;
}

}  // namespace platform
