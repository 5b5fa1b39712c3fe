// The scene reader's JSON: it must read exactly what the general JSON library reads (checked
// on every JSON file the game ships and on a generated document full of awkward values), and
// refuse broken input with a line and column instead of guessing.
#include "platform/core/json_doc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/storage/paths.h"

namespace platform {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

JsonDoc Parsed(const std::string& text) {
    JsonDoc doc;
    Result<> parsed = doc.Parse(text);
    EXPECT_TRUE(parsed) << text << ": " << parsed.error();
    return doc;
}

std::string ErrorOf(const std::string& text) {
    JsonDoc doc;
    Result<> parsed = doc.Parse(text);
    EXPECT_FALSE(parsed) << "accepted: " << text;
    EXPECT_FALSE(doc.Root()) << "a failed parse leaves no value";
    return parsed.error();
}

TEST(JsonDocTest, ReadsEveryShippedJsonFileAsTheGeneralLibraryDoes) {
    int files = 0;
    for (auto& entry :
         fs::recursive_directory_iterator(std::string(DRESSUP_SOURCE_DIR) + "/content")) {
        if (entry.path().extension() != ".json") continue;
        Result<std::string> file = ReadWholeFile(entry.path().string());
        ASSERT_TRUE(file) << file.error();
        const std::string& text = *file;
        JsonDoc doc;
        Result<> parsed = doc.Parse(text);
        ASSERT_TRUE(parsed) << entry.path() << ": " << parsed.error();
        // The same text back means the same values: members by name, numbers digit for digit.
        EXPECT_EQ(doc.Root().Dump(), nlohmann::json::parse(text).dump()) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 5);
}

// A random tree of every kind of value, escapes and non-ASCII texts included.
nlohmann::json RandomValue(std::mt19937& rng, int depth) {
    std::uniform_int_distribution<int> kind(0, depth > 4 ? 5 : 7);
    static const std::vector<std::string> texts = {"",
                                                   "plain",
                                                   "quote \" and backslash \\",
                                                   "tab\tline\nbreak\r",
                                                   "\x01\x1f control",
                                                   "caf\xc3\xa9",
                                                   "\xe2\x82\xac euro",
                                                   "\xf0\x9f\x98\x80 smile",
                                                   std::string("nul\0inside", 10),
                                                   "/slash"};
    switch (kind(rng)) {
        case 0:
            return nullptr;
        case 1:
            return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
        case 2:
            return std::uniform_int_distribution<int64_t>(INT64_MIN, INT64_MAX)(rng);
        case 3:
            return std::uniform_int_distribution<uint64_t>(0, UINT64_MAX)(rng);
        case 4:
            if (std::uniform_int_distribution<int>(0, 1)(rng)) {
                // A short decimal, as coordinates are written (12.345, 1.5e-07).
                double d =
                    std::round(std::uniform_real_distribution<double>(-1e5, 1e5)(rng)) / 1000;
                return d * std::pow(10.0, std::uniform_int_distribution<int>(-12, 12)(rng));
            }
            return std::uniform_real_distribution<double>(-1e6, 1e6)(rng) *
                   std::pow(10.0, std::uniform_int_distribution<int>(-300, 300)(rng));
        case 5:
            return texts[std::uniform_int_distribution<size_t>(0, texts.size() - 1)(rng)];
        case 6: {
            nlohmann::json a = nlohmann::json::array();
            for (int n = std::uniform_int_distribution<int>(0, 6)(rng); n > 0; --n)
                a.push_back(RandomValue(rng, depth + 1));
            return a;
        }
        default: {
            nlohmann::json o = nlohmann::json::object();
            for (int n = std::uniform_int_distribution<int>(0, 6)(rng); n > 0; --n)
                o[texts[std::uniform_int_distribution<size_t>(0, texts.size() - 1)(rng)] +
                  std::to_string(n)] = RandomValue(rng, depth + 1);
            return o;
        }
    }
}

TEST(JsonDocTest, AgreesWithTheGeneralLibraryOnGeneratedDocuments) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 200; ++round) {
        nlohmann::json value = RandomValue(rng, 0);
        // Both the compact and the indented spelling, and one with \u escapes for everything.
        for (const std::string& text : {value.dump(), value.dump(2), value.dump(-1, ' ', true)}) {
            JsonDoc doc;
            Result<> parsed = doc.Parse(text);
            ASSERT_TRUE(parsed) << text << ": " << parsed.error();
            ASSERT_EQ(doc.Root().Dump(), value.dump()) << text;
        }
    }
}

TEST(JsonDocTest, ReadsValuesMembersAndTexts) {
    JsonDoc doc = Parsed(
        "\xEF\xBB\xBF {\"b\": [1, -2, 2.5, true, null, \"x\"], \"a\": {\"deep\": "
        "\"\\u00e9\\ud83d\\ude00\\n\"}}");
    JsonValue root = doc.Root();
    ASSERT_TRUE(root.IsObject());
    ASSERT_EQ(root.Size(), 2u);
    // Members come in the order of the file, not sorted.
    EXPECT_EQ(root.At(0).Key(), "b");
    EXPECT_EQ(root.At(1).Key(), "a");
    JsonValue list = root.Find("b");
    ASSERT_EQ(list.Size(), 6u);
    EXPECT_EQ(list.At(0).AsInt64(), 1);
    EXPECT_EQ(list.At(1).AsInt64(), -2);
    EXPECT_TRUE(list.At(2).IsFloat());
    EXPECT_EQ(list.At(2).AsDouble(), 2.5);
    EXPECT_TRUE(list.At(3).AsBool());
    EXPECT_TRUE(list.At(4).IsNull());
    EXPECT_EQ(list.At(5).AsString(), "x");
    EXPECT_FALSE(list.At(6)) << "past the end is absent";
    EXPECT_EQ(root.Find("a").Find("deep").AsString(), "\xc3\xa9\xf0\x9f\x98\x80\n");
    JsonValue missing = root.Find("nope");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.IsNull() || missing.IsObject() || missing.IsString());
    EXPECT_EQ(missing.begin(), missing.end());
    EXPECT_FALSE(list.Find("b")) << "a list has no members";

    // Values stay readable after the document moves.
    JsonDoc moved = std::move(doc);
    EXPECT_EQ(list.At(5).AsString(), "x");
    EXPECT_EQ(moved.Root().Find("b").Size(), 6u);
}

TEST(JsonDocTest, NumbersAtTheEdgesOf64Bits) {
    JsonDoc doc = Parsed(
        "[9223372036854775807, -9223372036854775808, 18446744073709551615, 18446744073709551616, "
        "1e-400, 2.0, "
        "0.1, -0.0, 123456789012345.6, 1.7976931348623157e308, 4.9e-324, 0.30000000000000004]");
    JsonValue v = doc.Root();
    EXPECT_EQ(v.At(0).AsInt64(), INT64_MAX);
    EXPECT_EQ(v.At(1).AsInt64(), INT64_MIN);
    EXPECT_TRUE(v.At(2).IsUnsigned());
    EXPECT_EQ(v.At(2).AsUint64(), UINT64_MAX);
    EXPECT_TRUE(v.At(3).IsFloat()) << "beyond 64 bits a whole number is kept as the nearest double";
    EXPECT_EQ(v.At(3).AsDouble(), 18446744073709551616.0);
    EXPECT_EQ(v.At(4).AsDouble(), 0.0) << "too small to tell from zero";
    EXPECT_TRUE(v.At(5).IsFloat());
    // Decimals come out as the nearest double (as the compiler reads the same literals),
    // whether they take the short path or the full reader.
    EXPECT_EQ(v.At(6).AsDouble(), 0.1);
    EXPECT_TRUE(std::signbit(v.At(7).AsDouble()));
    EXPECT_EQ(v.At(8).AsDouble(), 123456789012345.6);
    EXPECT_EQ(v.At(9).AsDouble(), 1.7976931348623157e308);
    EXPECT_EQ(v.At(10).AsDouble(), 4.9e-324);
    EXPECT_EQ(v.At(11).AsDouble(), 0.30000000000000004);
}

struct BadJson {
    std::string text;
    std::string where;  // "line L, column C"
    std::string what;
};

class JsonDocRefuses : public testing::TestWithParam<BadJson> {};

TEST_P(JsonDocRefuses, WithLineColumnAndReason) {
    std::string error = ErrorOf(GetParam().text);
    EXPECT_THAT(error, testing::StartsWith(GetParam().where + ": ")) << error;
    EXPECT_THAT(error, HasSubstr(GetParam().what)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDocRefuses,
    testing::Values(
        BadJson{"", "line 1, column 1", "no JSON value"},
        BadJson{"  \n ", "line 2, column 2", "no JSON value"},
        BadJson{"{", "line 1, column 2", "unexpected end of input; expected a member name"},
        BadJson{"[1,]", "line 1, column 4", "unexpected ']'; expected a value"},
        BadJson{"{\"a\": 1,}", "line 1, column 9", "expected a member name"},
        BadJson{"{\"a\" 1}", "line 1, column 6", "expected ':'"},
        BadJson{"[1 2]", "line 1, column 4", "expected ',' or ']'"},
        BadJson{"[1] 2", "line 1, column 5", "after the JSON value"},
        BadJson{"01", "line 1, column 1", "cannot start with 0"},
        BadJson{"-", "line 1, column 2", "digit after '-'"},
        BadJson{"1.", "line 1, column 3", "digit after '.'"},
        BadJson{"1e+", "line 1, column 4", "exponent"},
        BadJson{"[1e400]", "line 1, column 2", "too large"},
        BadJson{"tru", "line 1, column 1", "expected \"true\""},
        BadJson{"[nul]", "line 1, column 2", "expected \"null\""},
        BadJson{"\"open", "line 1, column 1", "not closed"},
        BadJson{"\"a\\x\"", "line 1, column 3", "unknown escape \\x"},
        BadJson{"\"\\u12\"", "line 1, column 4", "four hex digits"},
        BadJson{"\"\\udc00\"", "line 1, column 2", "lone low surrogate"},
        BadJson{"\"\\ud800x\"", "line 1, column 2", "followed by a low one"},
        BadJson{"\"tab\there\"", "line 1, column 5", "raw control character"},
        BadJson{"\"\xc3\x28\"", "line 1, column 2", "not UTF-8"},
        BadJson{"\"\xc0\xaf\"", "line 1, column 2", "not UTF-8"},
        BadJson{"\"\xed\xa0\x80\"", "line 1, column 2", "not UTF-8"},      // an encoded surrogate
        BadJson{"\"\xf4\x90\x80\x80\"", "line 1, column 2", "not UTF-8"},  // above U+10FFFF
        // Escapes earlier on the line do not shift the column; the name counts where it starts.
        BadJson{"{\"t\": \"a\\nb\",\n  \"k\": 1,\n  \"k\": 2}", "line 3, column 3",
                "\"k\" appears twice"},
        BadJson{"x", "line 1, column 1", "unexpected 'x'"}));

TEST(JsonDocTest, DeepNestingIsAnErrorNotACrash) {
    std::string deep(JsonDoc::kMaxDepth + 10, '[');
    EXPECT_THAT(ErrorOf(deep), HasSubstr("nest too deeply"));
    std::string fine = std::string(JsonDoc::kMaxDepth, '[') + std::string(JsonDoc::kMaxDepth, ']');
    Parsed(fine);
}

TEST(JsonDocTest, RepeatedNamesInLargeObjectsAreFoundToo) {
    std::string text = "{";
    for (int i = 0; i < 200; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    std::string ok = text + "\"last\": 0}";
    EXPECT_EQ(Parsed(ok).Root().Size(), 201u);
    EXPECT_THAT(ErrorOf(text + "\"k7\": 0}"), HasSubstr("\"k7\" appears twice"));

    // A file read with repeated names keeps them all; the last one is the one that counts.
    JsonDoc kept;
    ASSERT_TRUE(kept.ParseFile(text + "\"k7\": \"again\"}", /*repeatedNames=*/true));
    EXPECT_EQ(kept.Root().Size(), 201u);
    EXPECT_EQ(kept.Root().Find("k7").AsInt64(), 7);
    EXPECT_EQ(kept.Root().FindLast("k7").AsString(), "again");
    EXPECT_FALSE(kept.Root().FindLast("absent"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Long texts are scanned eight bytes at a time: whatever is not plain ASCII is found at every
// place in a word, and the text reads as written.
TEST(JsonDocTest, EveryByteThatIsNotPlainIsSeenWhereverItSits) {
    struct Case {
        std::string written, read;  // "" read: refused as a raw control character
    };
    const Case cases[] = {
        {"\\\"", "\""},   {"\\\\", "\\"}, {"\\n", "\n"}, {"\xc3\xa9", "\xc3\xa9"},
        {"\x7f", "\x7f"}, {"~", "~"},     {"\x1f", ""},  {"\t", ""},
    };
    for (const Case& c : cases)
        for (size_t before = 0; before < 20; ++before) {
            SCOPED_TRACE(testing::Message() << "at " << before << ": " << c.written);
            const std::string a(before, 'a'), b(23 - before, 'b');
            JsonDoc doc;
            Result<> parsed = doc.Parse("\"" + a + c.written + b + "\"");
            if (c.read.empty()) {
                ASSERT_FALSE(parsed);
                EXPECT_THAT(parsed.error(), HasSubstr("column " + std::to_string(before + 2) +
                                                      ": a text cannot "
                                                      "hold a raw control character"));
                continue;
            }
            ASSERT_TRUE(parsed) << parsed.error();
            EXPECT_EQ(doc.Root().AsString(), a + c.read + b);
        }
    // Not closed: found past the last whole word too.
    for (size_t n = 0; n < 20; ++n) {
        JsonDoc doc;
        EXPECT_FALSE(doc.Parse("\"" + std::string(n, 'x'))) << n;
    }
}

// --- A long list parsed on several threads ---

// The same values, node for node: kinds, member names in file order, numbers and texts.
void ExpectSameValue(JsonValue a, JsonValue b, const std::string& where) {
    ASSERT_EQ(a.Type(), b.Type()) << where;
    ASSERT_EQ(a.Key(), b.Key()) << where;
    switch (a.Type()) {
        case JsonType::Array:
        case JsonType::Object: {
            ASSERT_EQ(a.Size(), b.Size()) << where;
            auto i = a.begin(), j = b.begin();
            for (size_t n = 0; i != a.end(); ++i, ++j, ++n) {
                ASSERT_TRUE(j != b.end()) << where;
                ExpectSameValue(*i, *j, where + "/" + std::to_string(n));
            }
            ASSERT_TRUE(j == b.end()) << where;
            break;
        }
        case JsonType::String:
            ASSERT_EQ(a.AsString(), b.AsString()) << where;
            break;
        case JsonType::Bool:
            ASSERT_EQ(a.AsBool(), b.AsBool()) << where;
            break;
        default:
            ASSERT_EQ(a.AsInt64(), b.AsInt64()) << where;
            ASSERT_EQ(a.AsUint64(), b.AsUint64()) << where;
            ASSERT_EQ(std::bit_cast<uint64_t>(a.AsDouble()), std::bit_cast<uint64_t>(b.AsDouble()))
                << where;
    }
}

// A scene-shaped document past the size a list is shared out from: a few live objects, then
// some thousand templates of every kind of value (escapes, non-ASCII texts, deep lists) with
// long outline texts, as a catalogue's are.
nlohmann::json LargeDocument() {
    std::mt19937 rng(20261226);
    nlohmann::json doc = {{"objects", nlohmann::json::array()},
                          {"templates", nlohmann::json::array()}};
    for (int i = 0; i < 5; ++i) doc["objects"].push_back({{"name", "Live" + std::to_string(i)}});
    std::string outline;
    for (int i = 0; i < 60; ++i)
        outline += std::to_string(i * 0.37) + "," + std::to_string(-i) + " ";
    for (int i = 0; i < 2500; ++i)
        doc["templates"].push_back({{"name", "Item" + std::to_string(i)},
                                    {"points", outline},
                                    {"value", RandomValue(rng, 1)},
                                    {"more", {RandomValue(rng, 2), RandomValue(rng, 3)}}});
    return doc;
}

TEST(JsonDocTest, ALongListOnThreadsGivesTheOneThreadValue) {
    const nlohmann::json value = LargeDocument();
    // Compact, indented (line breaks between the elements) and with every text \u-escaped.
    for (const std::string& text : {value.dump(), value.dump(1), value.dump(-1, ' ', true)}) {
        ASSERT_GT(text.size(), size_t{1} << 20);
        JsonDoc one, many;
        ASSERT_TRUE(one.Parse(text, 1));
        Result<> parsed = many.Parse(text, 8);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(one.ParallelLists(), 0u);
        EXPECT_EQ(many.ParallelLists(), 1u) << "the template list was not shared out";
        ExpectSameValue(one.Root(), many.Root(), "");
        if (HasFailure()) return;
    }
}

// A fault anywhere in or after the list reads as the one-thread parse says it, line and column
// included: the threads give up on the list, and the text is read again as it was (texts with
// escapes that a thread had already unescaped in place are put back first).
TEST(JsonDocTest, ALongListOnThreadsFailsAsTheOneThreadParseDoes) {
    const std::string good = LargeDocument().dump(1);
    const size_t list = good.find("\"templates\"");
    ASSERT_NE(list, std::string::npos);
    auto nth = [&](const std::string& what, double share) {
        size_t at = good.find(what, list + static_cast<size_t>((good.size() - list) * share));
        EXPECT_NE(at, std::string::npos) << what;
        return at;
    };
    auto replaced = [&](size_t at, size_t length, const std::string& with) {
        std::string text = good;
        return text.replace(at, length, with);
    };
    const size_t lastClose = good.rfind(']');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a bad literal early in the list", replaced(nth("null", 0.1), 4, "nul")},
        {"a bad literal in the middle", replaced(nth("true", 0.5), 4, "tru")},
        {"a bad number in the last element",
         replaced(nth("\"points\": \"", 0.995), 11, "\"points\": 01, \"x\": \"")},
        {"a repeated name in an element", replaced(nth("\"more\"", 0.6), 6, "\"name\"")},
        {"a bad escape after escaped texts", replaced(nth("\\\"", 0.7), 2, "\\q")},
        {"a raw line break in a text", replaced(nth("\"Item", 0.4), 5, "\"It\nem")},
        {"the list closed by a brace", replaced(lastClose, 1, "}")},
        {"a missing comma between elements", replaced(nth("},\n", 0.3), 2, "}")},
        {"something after the list", replaced(lastClose + 1, 0, "\n  x")},
        {"the file cut inside the list", good.substr(0, nth("\"value\"", 0.8))},
    };
    for (const auto& [what, text] : cases) {
        JsonDoc one, many;
        Result<> alone = one.Parse(text, 1);
        Result<> shared = many.Parse(text, 8);
        ASSERT_FALSE(alone) << what;
        ASSERT_FALSE(shared) << what;
        EXPECT_EQ(shared.error(), alone.error()) << what;
        EXPECT_FALSE(many.Root()) << what;
    }
}

}  // namespace
}  // namespace platform
