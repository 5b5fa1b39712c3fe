/*
 * Turns replay text into ReplayEvent values and back. The Kinds table drives both directions: it
 * gives each kind's file name and the fields it needs, in the order they are written.
 * LoadReplayFile splits a file into lines and hands each non-blank one to ParseReplayLine, which
 * checks the frame, then the kind, then the fields through ReadField. Errors travel back as Result
 * failures, and the loader gathers them for the whole file before it decides whether to return
 * events.
 */
#include "platform/input/replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/core/from_chars.h"
#include "platform/core/json_doc.h"
#include "platform/reflect/field_table.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

struct KindInfo {
    ReplayKind kind;
    const char* name;
    std::vector<const char*> fields;  // beside "frame" and "kind"; all required
};

// A new kind needs a row here; a new field name also needs a branch in ReadField and in
// FormatReplayLine. Parsing and the error texts take their lists from these rows, and the order of
// the fields decides which missing one is reported first.
const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {ReplayKind::MouseMove, "mouse_move", {"x", "y"}},
        {ReplayKind::MouseDown, "mouse_down", {"x", "y"}},
        {ReplayKind::MouseUp, "mouse_up", {"x", "y"}},
        {ReplayKind::MouseWheel, "mouse_wheel", {"dx", "dy"}},
        {ReplayKind::TouchBegin, "touch_begin", {"id", "x", "y"}},
        {ReplayKind::TouchMove, "touch_move", {"id", "x", "y"}},
        {ReplayKind::TouchEnd, "touch_end", {"id", "x", "y"}},
        {ReplayKind::TouchCancel, "touch_cancel", {"id", "x", "y"}},
        {ReplayKind::KeyDown, "key_down", {"key"}},
        {ReplayKind::KeyUp, "key_up", {"key"}},
        {ReplayKind::ClickObject, "click_object", {"object"}},
    };
    return kinds;
}

const KindInfo* FindKind(ReplayKind kind) {
    for (auto& k : Kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

std::string KindList() {
    std::string s;
    for (auto& k : Kinds()) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}

std::string FieldList(const KindInfo& k) {
    std::string s = "frame, kind";
    for (const char* f : k.fields) s += ", " + std::string(f);
    return s;
}

// A whole number written without a fraction, from 0 up (the general library's "unsigned").
bool IsCount(const JsonValue& v) {
    // A number may be held as signed although it is not negative, so both forms are accepted.
    // AsCount relies on this test having passed, since a negative value would wrap to a huge one.
    return v.IsUnsigned() || (v.IsInteger() && v.AsInt64() >= 0);
}
uint64_t AsCount(const JsonValue& v) {
    return v.IsUnsigned() ? v.AsUint64() : static_cast<uint64_t>(v.AsInt64());
}

std::string Number(float v) {
    char buf[32];
    auto [end, ec] = platform::FloatToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

Result<> ReadFloat(const JsonValue& j, const char* name, float& out) {
    JsonValue v = j.Find(name);
    if (!v.IsNumber())
        return Fail("\"" + std::string(name) + "\" must be a number, got " + JsonShort(v));
    out = static_cast<float>(v.AsDouble());
    // Checked after narrowing: 1e39 is finite as a double but lies beyond the float limit of about
    // 3.4e38.
    if (!std::isfinite(out))
        return Fail("\"" + std::string(name) + "\" is out of range: " + JsonShort(v));
    return Ok();
}

// Reads one field, named by the kind's row, into the member that matches it. ParseReplayLine has
// already checked that the field is present, so a failure here concerns its type or value.
Result<> ReadField(const JsonValue& j, const char* name, ReplayEvent& out) {
    std::string_view n = name;
    if (n == "x") return ReadFloat(j, name, out.x);
    if (n == "y") return ReadFloat(j, name, out.y);
    if (n == "dx") return ReadFloat(j, name, out.dx);
    if (n == "dy") return ReadFloat(j, name, out.dy);
    JsonValue v = j.Find(name);
    if (n == "id") {
        // The upper bound keeps the cast to int from overflowing: 2147483647 passes and 2147483648
        // is refused. IsCount has to come first, because AsCount expects a number that passed it.
        bool ok = IsCount(v) && AsCount(v) <= uint64_t(std::numeric_limits<int32_t>::max());
        if (!ok) return Fail("\"id\" must be a whole number from 0 up, got " + JsonShort(v));
        out.id = static_cast<int>(AsCount(v));
        return Ok();
    }
    if (n == "key") {
        if (!v.IsString()) return Fail("\"key\" must be a key name, got " + JsonShort(v));
        // KeyFromName folds case, so "p" is accepted here and FormatReplayLine writes it back as
        // "P".
        out.key = KeyFromName(std::string(v.AsString()));
        if (out.key == Key::Unknown)
            return Fail("unknown key " + JsonShort(v) +
                        " (expected Escape, Return, Space, Backspace, Tab, Left, Right, Up, "
                        "Down, a letter, a digit or F1 to F12)");
        return Ok();
    }
    if (n == "object") {
        if (!v.IsString() || v.AsString().empty())
            return Fail("\"object\" must be an object path or name, got " + JsonShort(v));
        out.object = std::string(v.AsString());
        return Ok();
    }
    return Fail("internal: no reader for field " + std::string(name));
}

}  // namespace

const char* ReplayKindName(ReplayKind kind) {
    const KindInfo* k = FindKind(kind);
    return k ? k->name : "unknown";
}

bool ReplayKindFromName(std::string_view name, ReplayKind& out) {
    for (auto& k : Kinds())
        if (name == k.name) return out = k.kind, true;
    return false;
}

Result<ReplayEvent> ParseReplayLine(std::string_view line) {
    JsonDoc doc;
    if (Result<> parsed = doc.ParseFile(std::string(line)); !parsed)
        return Fail("not valid JSON: " + parsed.error());
    JsonValue j = doc.Root();
    if (!j.IsObject())
        return Fail(
            "expected an object such as {\"frame\": 1, \"kind\": \"mouse_down\", \"x\": 0, "
            "\"y\": 0}, got " +
            JsonShort(j));

    ReplayEvent e;
    if (!j.Contains("frame")) return Fail("missing \"frame\"");
    JsonValue frame = j.Find("frame");
    if (!IsCount(frame) || AsCount(frame) < 1)
        return Fail("\"frame\" must be a whole number from 1 up, got " + JsonShort(frame));
    e.frame = AsCount(frame);

    if (!j.Contains("kind")) return Fail("missing \"kind\"");
    JsonValue kind = j.Find("kind");
    if (!kind.IsString() || !ReplayKindFromName(kind.AsString(), e.kind))
        return Fail("unknown kind " + JsonShort(kind) + " (expected one of " + KindList() + ")");

    // Not null: e.kind was just filled from a row of the same table.
    const KindInfo& info = *FindKind(e.kind);
    // By name, so that of two unknown fields the same one is named whatever their order.
    for (const JsonValue& member : j.MembersByName()) {
        std::string_view key = member.Key();
        if (key == "frame" || key == "kind") continue;
        // A field that belongs to another kind is an error too: "dx" on a mouse_down is refused,
        // although ReadField could read it.
        bool known = false;
        for (const char* f : info.fields) known = known || key == f;
        if (!known)
            return Fail("unknown field \"" + std::string(key) + "\" for " + info.name +
                        " (expected " + FieldList(info) + ")");
    }
    for (const char* f : info.fields) {
        if (!j.Contains(f)) return Fail(std::string(info.name) + " needs \"" + f + "\"");
        if (Result<> read = ReadField(j, f, e); !read) return std::move(read).TakeFailure();
    }
    return e;
}

std::string FormatReplayLine(const ReplayEvent& e) {
    std::string s =
        "{\"frame\": " + std::to_string(e.frame) + ", \"kind\": \"" + ReplayKindName(e.kind) + "\"";
    const KindInfo* info = FindKind(e.kind);
    // A kind with no row yields just the frame and the kind "unknown", a line that ParseReplayLine
    // refuses.
    if (!info) return s + "}";
    for (const char* f : info->fields) {
        std::string_view n = f;
        s += ", \"" + std::string(f) + "\": ";
        if (n == "x")
            s += Number(e.x);
        else if (n == "y")
            s += Number(e.y);
        else if (n == "dx")
            s += Number(e.dx);
        else if (n == "dy")
            s += Number(e.dy);
        else if (n == "id")
            s += std::to_string(e.id);
        else if (n == "key")
            s += JsonQuoted(KeyName(e.key));
        else if (n == "object")
            s += JsonQuoted(e.object);
    }
    return s + "}";
}

Result<std::vector<ReplayEvent>> LoadReplayFile(const std::string& path) {
    Result<std::string> file = ReadWholeFile(path);
    if (!file) return Fail(path + ": cannot read the replay file: " + file.error());
    const std::string& text = *file;
    std::vector<ReplayEvent> events;
    Result<> problems;

    uint64_t lastFrame = 0;
    size_t lineNo = 0;
    // The <= lets text after the last line break count as a line. For "a\n" the second pass starts
    // at 2, sees an empty line and sets start to 3, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNo;
        // Files with CRLF line ends leave a '\r' here. The blank test below looks for spaces and
        // tabs alone, so an empty line would otherwise reach the parser and fail.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // lineNo has already counted the blank line, so later messages still give the line's place
        // in the file.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        std::string where = path + ":" + std::to_string(lineNo);
        Result<ReplayEvent> e = ParseReplayLine(line);
        if (!e) {
            problems.Add(where + ": " + e.error());
            continue;
        }
        // Equal frames pass, so several events can share one. lastFrame moves on with accepted
        // lines only: after frame 5, a line for 3 and a line for 4 are both reported against 5.
        if (e->frame < lastFrame) {
            problems.Add(where + ": frame " + std::to_string(e->frame) + " comes after frame " +
                         std::to_string(lastFrame) + "; frames must not go backwards");
            continue;
        }
        lastFrame = e->frame;
        e->source = where;
        events.push_back(std::move(e).value());
    }
    if (!problems) return std::move(problems).TakeFailure();
    return events;
}

}  // namespace platform
