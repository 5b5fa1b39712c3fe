/*
 * Writes records as compact ASCII JSON and reads save files back as raw text, sorted by what was
 * found. JsonWriter appends tokens to one string as they are asked for; Separate runs before a
 * key, value or opening bracket and works out the comma from the state left by earlier calls, so
 * calls must come in document order. On the file side, ReadSaveFile reports missing, unreadable,
 * empty or text, and KeepDamagedFileAside tries to move a damaged file out of the way of the next
 * save. Characters outside ASCII become "?" in both directions.
 */
#include "vendor_sim/save/save_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/core/from_chars.h"
#include "platform/core/log.h"
#include "platform/storage/paths.h"

namespace platform::save {

namespace {

// The length of the valid UTF-8 character starting at s[i], or 0 if none starts there.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b >= 0xC2 && b <= 0xDF   ? 2
               : b >= 0xE0 && b <= 0xEF ? 3
               : b >= 0xF0 && b <= 0xF4 ? 4
                                        : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // n is at least 2 here, so s[i + 1] exists. E0 80 80 gets past the loop above, but its second
    // byte is below 0xA0, so it is refused as overlong.
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
        (b == 0xF4 && b1 > 0x8F))
        return 0;
    return n;
}

// Bytes copied as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return t;
}();

// Appends `text` with JSON escapes, each non-ASCII character as "?". Plain runs are copied
// whole: names are almost always plain.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char* kHex = "0123456789abcdef";
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (run < end && kPlain[static_cast<unsigned char>(*run)]) ++run;
        out.append(p, static_cast<size_t>(run - p));
        if (run == end) return;
        p = run;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            out.push_back('?');
            // Skips all but the last byte of a valid character; the ++p at the end of the loop
            // takes that one. C3 A9 therefore gives one "?", and a stray byte is stepped over
            // alone.
            if (size_t n = Utf8Length(text, static_cast<size_t>(p - text.data()))) p += n - 1;
        } else if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    out += "\\u00", out.push_back(kHex[c >> 4]), out.push_back(kHex[c & 15]);
            }
        }
        ++p;
    }
}

}  // namespace

// A value right after its key takes no comma; otherwise the innermost container's flag decides.
// BeginObject, Key a, Int 1, Key b, Int 2 gives {"a":1,"b":2 so far: Key a finds the flag true and
// clears it, Int 1 uses up afterKey_, and Key b finds the flag false and writes the comma. At the
// top level there is no flag and no comma.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

void JsonWriter::Open(char c) {
    // Must run before the push: the comma belongs to the enclosing container, not to the one being
    // opened.
    Separate();
    out_.push_back(c);
    first_.push_back(true);
}

void JsonWriter::Close(char c) {
    out_.push_back(c);
    if (!first_.empty()) first_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    out_.push_back('"');
    AppendEscaped(out_, key);
    out_ += "\":";
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    Separate();
    out_.push_back('"');
    AppendEscaped(out_, text);
    out_.push_back('"');
}

void JsonWriter::Int(int64_t value) {
    Separate();
    out_ += std::to_string(value);
}

bool JsonWriter::Float(float value) {
    // Tested before Separate, so a refused value adds no comma and leaves afterKey_ as it was.
    if (!std::isfinite(value)) return false;
    Separate();
    char buffer[32];
    auto [end, ec] = platform::FloatToChars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, end);
    return true;
}

void JsonWriter::Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    Separate();
    out_ += "null";
}

// Replaces non-ASCII text just as AppendEscaped does but adds no escapes, so the result is what a
// string holds after being saved and read back.
std::string ToAscii(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('?');
        if (size_t n = Utf8Length(text, i)) i += n - 1;
    }
    return out;
}

Result<> WriteSaveFile(const std::string& path, const std::string& text) {
    if (path.empty()) return Fail("no file path (there is no persistent data folder)");
    return WriteFileAtomically(path, text);
}

RawLoad ReadSaveFile(const std::string& path) {
    RawLoad raw;
    struct stat st;
    // Just these two errors mean that no file exists. Others, such as a denied permission, go on
    // to the reads below rather than passing for a missing save.
    if (path.empty() || (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
        raw.kind = RawLoad::Kind::Missing;
        return raw;
    }
    // Something other than a file under the name is damage: kept aside, never waited on.
    if (std::string odd = NotRegularFile(path); !odd.empty()) {
        KeepDamagedFileAside(path, odd);
        raw.kind = RawLoad::Kind::Unreadable;
        raw.error = odd;
        return raw;
    }
    Result<std::string> file = ReadWholeFile(path);
    if (!file) {
        raw.kind = RawLoad::Kind::Unreadable;
        raw.error = file.error();
        return raw;
    }
    std::string text = std::move(file).value();
    if (text.empty()) {
        raw.kind = RawLoad::Kind::Empty;
        return raw;
    }
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    raw.kind = RawLoad::Kind::Text;
    raw.text = std::move(text);
    return raw;
}

void KeepDamagedFileAside(const std::string& path, const std::string& problem) {
    std::string aside;
    Result<> moved = MoveFileAside(path, aside);
    if (moved) {
        Log::Warning("[save] " + path + " is damaged (" + problem + "); kept it as " + aside +
                     " so that the next save does not replace it");
    } else {
        Log::Error("[save] " + path + " is damaged (" + problem +
                   ") and cannot be kept aside: " + moved.error() + "; the next save replaces it");
    }
}

}  // namespace platform::save
