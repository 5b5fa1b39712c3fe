/*
 * Checks the text form of recorded input: one JSON object per line, turned into a ReplayEvent and
 * back. The first test works purely in memory, formatting an event, parsing the line and comparing
 * fields. The others go through LoadReplayFile, mostly with text written into a temporary folder
 * that lives for one test. They pin down exact error texts and line numbers, so rewording a
 * message in the parser or loader means changing the expectations here too.
 */
#include "platform/input/replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct ReplayFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/replay_test_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& text) {
        std::string path = (dir / "replay.jsonl").string();
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // on disk before the path is returned. A std::string is written by its length, which lets
        // a NUL byte inside a line reach the file.
        std::ofstream(path) << text;
        return path;
    }
};

}  // namespace

TEST(ReplayLine, EveryKindReadsBackFromTheLineItIsWrittenAs) {
    std::vector<ReplayEvent> events(11);
    const ReplayKind kinds[] = {
        ReplayKind::MouseMove,  ReplayKind::MouseDown,   ReplayKind::MouseUp,
        ReplayKind::MouseWheel, ReplayKind::TouchBegin,  ReplayKind::TouchMove,
        ReplayKind::TouchEnd,   ReplayKind::TouchCancel, ReplayKind::KeyDown,
        ReplayKind::KeyUp,      ReplayKind::ClickObject};
    for (size_t i = 0; i < events.size(); ++i) {
        ReplayEvent& e = events[i];
        // A float cannot hold a value this large exactly, so a frame number that lost precision on
        // the way through the text would fail the comparison below.
        e.frame = 1000000007 + i;
        e.kind = kinds[i];
        // Relies on the enum order: the kinds before KeyDown, apart from MouseWheel, carry a
        // position. A new kind inserted there changes which events get x and y.
        bool positioned = e.kind != ReplayKind::MouseWheel && e.kind < ReplayKind::KeyDown;
        // Values with no exact binary form; they come back equal only if the line carries enough
        // digits to restore the same float.
        if (positioned) e.x = 0.1f + float(i), e.y = 1279.3f;
        if (e.kind == ReplayKind::MouseWheel) e.dx = -0.25f, e.dy = 3;
        if (e.kind >= ReplayKind::TouchBegin && e.kind <= ReplayKind::TouchCancel)
            e.id = 2147483647;
        if (e.kind == ReplayKind::KeyDown || e.kind == ReplayKind::KeyUp) e.key = Key::F11;
        // The quotes inside the name must be escaped when written and unescaped when read.
        if (e.kind == ReplayKind::ClickObject) e.object = "/Canvas/Say \"hi\"";

        std::string line = FormatReplayLine(e);
        Result<ReplayEvent> parsed = ParseReplayLine(line);
        // ASSERT leaves the test here on failure, before the missing value is dereferenced.
        ASSERT_TRUE(parsed) << line << ": " << parsed.error();
        const ReplayEvent& back = *parsed;
        EXPECT_EQ(back.frame, e.frame) << line;
        EXPECT_EQ(back.kind, e.kind) << line;
        // Fields the kind does not use are compared too, so parsing must leave them at the
        // defaults a fresh ReplayEvent has.
        EXPECT_EQ(back.x, e.x) << line;
        EXPECT_EQ(back.y, e.y) << line;
        EXPECT_EQ(back.dx, e.dx) << line;
        EXPECT_EQ(back.dy, e.dy) << line;
        EXPECT_EQ(back.id, e.id) << line;
        EXPECT_EQ(back.key, e.key) << line;
        EXPECT_EQ(back.object, e.object) << line;
    }
    // Fixes the written form itself: field order, spacing and short numbers. For i = 1, x is 0.1f
    // + 1 and must appear as 1.1, without the extra digits of the stored float.
    EXPECT_EQ(FormatReplayLine(events[1]),
              R"({"frame": 1000000008, "kind": "mouse_down", "x": 1.1, "y": 1279.3})");
}

TEST_F(ReplayFileTest, EveryBadLineIsReportedWithItsFileAndLineAndNothingIsKept) {
    struct Bad {
        std::string line, error;
    };
    // Each entry pairs a line with a piece of its expected message. The entry with the NUL byte
    // passes its length, 47, because a plain literal would end at the NUL: 42 characters of valid
    // JSON, the NUL at offset 42, then four more.
    const std::vector<Bad> bad = {
        {R"({"frame": 1, "kind": "mouse_down", "x": 1)", "not valid JSON"},
        {R"([1, 2])", "expected an object"},
        {R"({"kind": "mouse_down", "x": 1, "y": 1})", "missing \"frame\""},
        {R"({"frame": 0, "kind": "mouse_down", "x": 1, "y": 1})",
         "\"frame\" must be a whole number from 1 up, got 0"},
        {R"({"frame": -2, "kind": "mouse_down", "x": 1, "y": 1})",
         "\"frame\" must be a whole number from 1 up, got -2"},
        {R"({"frame": 1.5, "kind": "mouse_down", "x": 1, "y": 1})",
         "\"frame\" must be a whole number from 1 up, got 1.5"},
        {R"({"frame": "1", "kind": "mouse_down", "x": 1, "y": 1})",
         "\"frame\" must be a whole number"},
        {R"({"frame": 1, "x": 1, "y": 1})", "missing \"kind\""},
        {R"({"frame": 1, "kind": "mouse_drag", "x": 1, "y": 1})",
         "unknown kind \"mouse_drag\" (expected one of mouse_move,"},
        {R"({"frame": 1, "kind": 3})", "unknown kind 3"},
        {R"({"frame": 1, "kind": "mouse_down", "x": 1})", "mouse_down needs \"y\""},
        {R"({"frame": 1, "kind": "mouse_move", "x": "1", "y": 1})",
         "\"x\" must be a number, got \"1\""},
        {R"({"frame": 1, "kind": "mouse_move", "x": 1, "y": 1e300})", "\"y\" is out of range"},
        // Beyond the double range the JSON reader itself gives up; that too is a bad line.
        {R"({"frame": 1, "kind": "mouse_move", "x": 1e999, "y": 0})",
         "not valid JSON: number overflow parsing '1e999'"},
        {std::string("{\"frame\": 1, \"kind\": \"key_up\", \"key\": \"P\"}\0junk", 47),
         "not valid JSON: a NUL byte at offset 42"},
        {R"({"frame": 1, "kind": "mouse_up", "X": 1, "y": 1})",
         "unknown field \"X\" for mouse_up (expected frame, kind, x, y)"},
        {R"({"frame": 1, "kind": "touch_begin", "x": 1, "y": 1})", "touch_begin needs \"id\""},
        {R"({"frame": 1, "kind": "touch_move", "id": -1, "x": 1, "y": 1})",
         "\"id\" must be a whole number from 0 up, got -1"},
        {R"({"frame": 1, "kind": "touch_end", "id": 1.5, "x": 1, "y": 1})",
         "\"id\" must be a whole number from 0 up"},
        {R"({"frame": 1, "kind": "key_down"})", "key_down needs \"key\""},
        {R"({"frame": 1, "kind": "key_up", "key": "Hyper"})", "unknown key \"Hyper\""},
        {R"({"frame": 1, "kind": "key_up", "key": 80})", "\"key\" must be a key name, got 80"},
        {R"({"frame": 1, "kind": "click_object", "object": ""})",
         "\"object\" must be an object path or name"},
        {R"({"frame": 1, "kind": "click_object", "object": "/A", "x": 1})",
         "unknown field \"x\" for click_object"},
        {R"({"frame": 1, "kind": "mouse_wheel", "dy": 1})", "mouse_wheel needs \"dx\""},
    };
    // A good line first and between the bad ones, so line numbers and "all errors" both show.
    std::string text = "{\"frame\": 5, \"kind\": \"key_down\", \"key\": \"P\"}\n";
    // The good lines repeat frame 5, which is allowed because only a decrease is an error. Most
    // bad lines say frame 1, yet each must yield just its own error and no extra one about order.
    for (auto& b : bad) text += b.line + "\n{\"frame\": 5, \"kind\": \"key_up\", \"key\": \"P\"}\n";
    // Valid by itself, but it follows frame 5, so it adds the one error beyond the table.
    text += "{\"frame\": 4, \"kind\": \"key_down\", \"key\": \"P\"}\n";
    std::string path = Write(text);

    Result<std::vector<ReplayEvent>> events = LoadReplayFile(path);
    EXPECT_FALSE(events);
    const std::vector<std::string>& errors = events.errors();
    // Stops here if the count differs, since the loop below indexes errors by the position in the
    // table.
    ASSERT_EQ(errors.size(), bad.size() + 1);
    for (size_t i = 0; i < bad.size(); ++i) {
        std::string prefix = path + ":" + std::to_string(2 + 2 * i) + ": ";
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(errors[i].rfind(prefix, 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(bad[i].error), std::string::npos)
            << bad[i].line << "\n got: " << errors[i];
    }
    EXPECT_EQ(errors.back(), path + ":" + std::to_string(2 + 2 * bad.size()) +
                                 ": frame 4 comes after frame 5; frames must not go backwards");
}

// Covers what the loader tolerates: two events on one frame, an empty line, a Windows line ending,
// a key name in lower case and a last line without a break.
TEST_F(ReplayFileTest, AGoodFileKeepsItsEventsWithTheirSources) {
    std::string path = Write(
        "{\"frame\": 1, \"kind\": \"touch_begin\", \"id\": 0, \"x\": 3, \"y\": 4}\n"
        "\n"
        "{\"frame\": 1, \"kind\": \"click_object\", \"object\": \"Button\"}\r\n"
        "{\"frame\": 9, \"kind\": \"key_down\", \"key\": \"escape\"}");  // no final line break
    Result<std::vector<ReplayEvent>> loaded = LoadReplayFile(path);
    ASSERT_TRUE(loaded) << loaded.error();
    const std::vector<ReplayEvent>& events = *loaded;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].source, path + ":1");
    EXPECT_EQ(events[1].object, "Button");
    EXPECT_EQ(events[1].source, path + ":3");
    EXPECT_EQ(events[2].key, Key::Escape);
    EXPECT_EQ(events[2].frame, 9u);
}

TEST_F(ReplayFileTest, ANumberBeyondRangeIsAnErrorNamingTheFileNotAnAbort) {
    const std::string path =
        std::string(DRESSUP_SOURCE_DIR) + "/tests/fixtures/hostile/replay_huge_number.jsonl";
    Result<std::vector<ReplayEvent>> events = LoadReplayFile(path);
    EXPECT_FALSE(events);
    // ElementsAre also fixes the count: one error and nothing after it.
    EXPECT_THAT(events.errors(), ::testing::ElementsAre(
                                     path + ":1: not valid JSON: number overflow parsing '1e999'"));
}

TEST_F(ReplayFileTest, AFileThatCannotBeReadIsNamed) {
    std::string missing = (dir / "missing.jsonl").string();
    std::vector<std::string> errors;
    // A folder is tried as well as a missing path, because opening one for reading can succeed on
    // Linux and then needs a message of its own.
    for (const std::string& path : {missing, dir.string()}) {
        Result<std::vector<ReplayEvent>> events = LoadReplayFile(path);
        EXPECT_FALSE(events);
        errors.insert(errors.end(), events.errors().begin(), events.errors().end());
    }
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], missing + ": cannot read the replay file: cannot open " + missing +
                             ": No such file or directory");
    EXPECT_EQ(errors[1], dir.string() + ": cannot read the replay file: " + dir.string() +
                             " is a folder, not a regular file");
}
