/*
 * Checks the type that carries either a value or a list of error messages, first alone and then
 * through the engine's readers and writers. Three small helpers cover the ways a failure travels:
 * made on the spot, gathered over a loop, and handed on to a result of another value type. The
 * last test runs a table of bad inputs through real functions and expects one telling message from
 * each.
 */
#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_probe.h"
#include "platform/core/json_doc.h"
#include "platform/input/replay.h"
#include "platform/reflect/field_table.h"
#include "platform/render/picture_file.h"
#include "platform/render/picture_limits.h"
#include "platform/storage/paths.h"

namespace platform {
namespace {

// The digit check comes before std::stoi, which would otherwise read "4x" as 4 and throw on an
// empty text.
Result<int> ParsePositive(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Fail("\"" + text + "\" is not a positive number");
    return std::stoi(text);
}

Result<> CheckAll(const std::vector<std::string>& texts) {
    Result<> all;
    // Take keeps the errors of each result and the loop does not stop at the first, so {"1", "a",
    // "", "3"} gives two messages in input order.
    for (const std::string& t : texts) all.Take(ParsePositive(t));
    return all;
}

Result<std::string> Describe(const std::string& text) {
    Result<int> n = ParsePositive(text);
    // The value types differ, int here and std::string in the return type, so only the failure is
    // moved out and passed on.
    if (!n) return std::move(n).TakeFailure();
    return "number " + std::to_string(*n);
}

TEST(Result, CarriesAValueOrTheErrorsThatSayWhy) {
    Result<int> good = ParsePositive("42");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);
    EXPECT_EQ(good.error(), "");
    EXPECT_TRUE(good.errors().empty());

    Result<int> bad = ParsePositive("4x");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "\"4x\" is not a positive number");
    EXPECT_EQ(bad.value_or(-1), -1);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);  // move-only values work
    ASSERT_TRUE(owned);
    // value() on an rvalue moves the pointer out, which is the only way to get at a type that
    // cannot be copied.
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Result, ChecksCollectEveryFaultAndFailuresPassOnUnchanged) {
    EXPECT_TRUE(CheckAll({"1", "2"}));
    Result<> r = CheckAll({"1", "a", "", "3"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.errors().size(), 2u);
    EXPECT_EQ(r.Message(), "\"a\" is not a positive number\n\"\" is not a positive number");
    EXPECT_EQ(r.Message("; "), "\"a\" is not a positive number; \"\" is not a positive number");

    EXPECT_EQ(*Describe("7"), "number 7");
    EXPECT_EQ(Describe("x").error(), "\"x\" is not a positive number");

    // A failure built from no messages still fails and says so.
    Result<> empty = Fail(std::vector<std::string>{});
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.error(), "failed");
    EXPECT_TRUE(Ok());
}

// The engine's readers and writers hand their failures back as results: bad input of each kind
// must still come back as a failure that says what is wrong, never as a quiet success.
TEST(Result, EveryReaderAndWriterReportsWhatIsWrong) {
    // The document outlives the cases below, because root and the lambdas that capture it read
    // from it.
    JsonDoc values;
    ASSERT_TRUE(values.Parse(R"({"one": [1], "colour": "#12345", "number": 4})"));
    const JsonValue root = values.Root();
    float floats[3];
    Color colour;
    std::vector<Vec2> points;
    std::string aside;
    struct Case {
        const char* what;
        std::function<std::vector<std::string>()> run;
        std::string says;
    };
    // Each reader returns a result with its own value type; reducing them all to their message
    // lists lets one table hold every case.
    auto errors = [](const auto& result) { return result.errors(); };
    // The expected texts are fragments, since the full messages can hold details that vary, such
    // as a file's size. /proc/self/exe is the running test program itself, a file sure to exist
    // and to be larger than the one byte allowed.
    const Case cases[] = {
        {"reading a missing file", [&] { return errors(ReadWholeFile("/no/such/file")); },
         "cannot open /no/such/file: "},
        {"reading past the limit", [&] { return errors(ReadWholeFile("/proc/self/exe", 1)); },
         "/proc/self/exe is too large ("},
        {"a folder with no name", [&] { return errors(MakeDirs("")); },
         "cannot make a folder with an empty name"},
        {"writing over a folder", [&] { return errors(WriteFileAtomically("/", "x")); },
         "cannot replace / is a folder, not a regular file"},
        {"moving a missing file aside",
         [&] { return errors(MoveFileAside("/no/such/file", aside)); },
         "No such file or directory"},
        {"JSON cut short", [&] { return errors(JsonDoc().Parse("{\"a\": ")); }, "line 1, column "},
        {"a NUL in a file", [&] { return errors(JsonDoc().ParseFile(std::string("{}\0", 3))); },
         "a NUL byte at offset 2 (content after the document)"},
        {"a replay line without a frame", [&] { return errors(ParseReplayLine("{}")); },
         "missing \"frame\""},
        {"a missing replay file", [&] { return errors(LoadReplayFile("/no/such.jsonl")); },
         "/no/such.jsonl: cannot read the replay file: cannot open"},
        {"an SVG of negative size", [&] { return errors(InspectSvgText("<svg width='-1'/>")); },
         "its width or height is negative"},
        {"a PNG cut short",
         [&] { return errors(InspectRasterBytes(std::string_view("\x89PNG\r\n\x1a\n", 8), 8)); },
         "its PNG header is broken or cut short"},
        {"a missing picture", [&] { return errors(InspectPictureFile("/no/such.png")); },
         "cannot open /no/such.png"},
        {"an empty sound", [&] { return errors(ProbeSoundLength("")); }, "the file is empty"},
        {"a sound of no known kind", [&] { return errors(ProbeSoundLength("words")); },
         "not a WAV or Ogg Vorbis file"},
        {"a missing clip", [&] { return errors(AudioClip::LoadAsset("/no/such.wav")); },
         "cannot open /no/such.wav"},
        {"no picture to write",
         [&] { return errors(WritePictureFile("/tmp/none.png", nullptr, PictureFormat::Png, 0)); },
         "cannot encode /tmp/none.png: no picture to encode"},
        {"a vector too short", [&] { return errors(LoadFloats(floats, 3, root.Find("one"))); },
         "expected a list of 2 or 3 numbers, got [1]"},
        {"a colour of five digits", [&] { return errors(LoadColor(colour, root.Find("colour"))); },
         "expected a colour (\"#rrggbb\""},
        {"points without pairs", [&] { return errors(LoadPointText(points, "1,2 3")); },
         "point text: 3 numbers do not make x, y pairs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> said = c.run();
        // A layer that repeated the message of the one below would give two entries here. The
        // assertion also guards said[0], which must not be read when a case wrongly succeeds.
        ASSERT_EQ(said.size(), 1u) << "a failure, said once";
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    }
}

}  // namespace
}  // namespace platform
