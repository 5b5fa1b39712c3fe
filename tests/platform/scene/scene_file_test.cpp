/*
 * Tests how an Engine turns a JSON scene file into objects, and what it reports when the file is
 * wrong. Each test writes scene text into a temporary content folder, runs LoadScene or CheckScene
 * on it, then compares either the finished objects or the error lines. Small scenes are written
 * inline, while LargeScene generates catalogue-sized ones whose values can be worked out again
 * from the template's number. A test whose scene names AssetUser has to register that component
 * before loading. Failed loads are also checked for leaving no objects behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/test_components.h"

using namespace platform;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A content folder with one art file and a scene written from a string.
struct SceneFileTest : ::testing::Test {
    // Filled in by SetUp with a folder made for this one test, and deleted by TearDown. Expected
    // messages that quote a full path are built from it.
    fs::path dir;
    void SetUp() override {
        RegisterTestComponents();
        // A writable array, because mkdtemp replaces the six X characters in place; a pointer to a
        // string literal would not do.
        char tmpl[] = "/tmp/scene_file_XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directories(dir / "art");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before a scene refers to it.
        std::ofstream(dir / "art/hat.svg") << "<svg/>";
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links one test
    // makes to system files leave their targets alone.
    void TearDown() override { fs::remove_all(dir); }
    // Each call overwrites the same scene.json, so a loop over cases can reuse it as long as one
    // case is loaded before the next is written. The returned path is also the prefix expected on
    // the error lines.
    std::string Write(const std::string& text) {
        std::string path = (dir / "scene.json").string();
        std::ofstream(path) << text;
        return path;
    }
    // Asset paths in a scene, such as art/hat.svg, are relative to this folder.
    EngineConfig Config() {
        EngineConfig c;
        c.contentDir = dir.string();
        return c;
    }
};

// The loader ignores its path and always succeeds, so an asset error seen in these tests comes
// from the checks made on the path and not from reading the content.
struct TextAsset {
    static Result<std::shared_ptr<TextAsset>> LoadAsset(const std::string&) {
        return std::make_shared<TextAsset>();
    }
};
class AssetUser : public Component {
    PLATFORM_COMPONENT(AssetUser, Component)
    static void Describe(FieldTable<AssetUser>& t) { t.Field("art", &AssetUser::art); }
    // Set from a path in the scene; Path() gives that text back and Get() the loaded asset.
    AssetRef<TextAsset> art;
};

}  // namespace

TEST_F(SceneFileTest, LoadsObjectsTemplatesFieldsAndReferences) {
    RegisterComponent<AssetUser>();
    Engine e(Config());
    // Several entries point forward: Root names its own child, and its probes list names a
    // template that appears further down the file. They can be filled in only after the objects
    // they name exist. The same path serves two kinds of field: "target" takes the object at
    // /Root/Kid, "probe" takes the Probe component on it.
    auto r = e.LoadScene(Write(R"({
      "objects": [
        {"name": "Root", "position": [1, 2], "rotation": 30, "scale": 2, "children": [
          {"name": "Kid", "active": false, "components": [{"component": "Probe", "fields": {"tag": "kid"}}]}
        ], "components": [
          {"component": "Holder", "fields": {
            "count": -3, "ratio": 0.5, "precise": 2.25, "label": "hi", "flag": true, "fruit": "Plum",
            "tint": "#ff000080", "offset": [1, 2, 3], "target": "/Root/Kid", "probe": "/Root/Kid",
            "probes": ["/Root/Kid", {"object": "template:/Tpl", "component": "Probe"}, null],
            "numbers": [1, 2], "big": 5000000000, "secret": 9}},
          {"component": "AssetUser", "enabled": false, "fields": {"art": "art/hat.svg"}}
        ]}
      ],
      "templates": [{"name": "Tpl", "components": [{"component": "Probe"}]}]
    })"));
    // Stops here on failure, since the lines below follow pointers that a failed load would leave
    // null. The empty check keeps errors()[0] from being read on an empty list.
    ASSERT_TRUE(r.ok()) << (r.errors().empty() ? "" : r.errors()[0]);
    SceneObject* root = e.FindByPath("/Root");
    ASSERT_NE(root, nullptr);
    // The file gives two numbers, so z stays 0.
    EXPECT_EQ(root->LocalPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(root->LocalRotation(), 30);
    // A single scale number applies to x and y and leaves z at 1.
    EXPECT_EQ(root->LocalScale(), (Vec3{2, 2, 1}));
    auto* h = root->GetComponent<Holder>();
    SceneObject* kid = e.FindByPath("/Root/Kid");
    EXPECT_FALSE(kid->ActiveSelf());
    EXPECT_EQ(h->count, -3);
    EXPECT_FLOAT_EQ(h->ratio, 0.5f);
    EXPECT_DOUBLE_EQ(h->precise, 2.25);
    EXPECT_EQ(h->label, "hi");
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->fruit, Fruit::Plum);
    EXPECT_FLOAT_EQ(h->tint.r, 1);
    // The fourth pair of hex digits is the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(h->tint.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(h->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(h->target.Get(), kid);
    EXPECT_EQ(h->probe.Get(), kid->GetComponent<Probe>());
    // The null entry keeps its place in the list as an unset reference, so three entries in the
    // file give three here.
    ASSERT_EQ(h->probes.size(), 3u);
    EXPECT_EQ(h->probes[1].Get(), e.FindByPath("template:/Tpl")->GetComponent<Probe>());
    EXPECT_FALSE(h->probes[2]);
    EXPECT_EQ(h->numbers, (std::vector<int32_t>{1, 2}));
    // 5000000000 is above 4294967295, the largest 32-bit unsigned value, so the number must pass
    // through the loader without being narrowed.
    EXPECT_EQ(h->big, 5000000000);
    EXPECT_EQ(h->Secret(), 9);
    auto* a = root->GetComponent<AssetUser>();
    EXPECT_FALSE(a->Enabled());
    EXPECT_EQ(a->art.Path(), "art/hat.svg");
    // The asset can be reached even though its component is disabled in the file.
    EXPECT_NE(a->art.Get(), nullptr);
    EXPECT_EQ(e.Templates().size(), 1u);
    EXPECT_EQ(kid->GetComponent<Probe>()->WasCreated(), false)
        << "switched off at load: not created yet";
}

// Each broken file gives its own error lines, naming the file, the object path and the field.
TEST_F(SceneFileTest, EveryProblemIsReportedAndNothingLoads) {
    RegisterComponent<AssetUser>();
    struct Case {
        const char* text;
        // Pieces of text that must each appear somewhere in the joined error lines. Their order is
        // not checked here, and further errors would not fail the case.
        std::vector<const char*> expected;
    };
    // The cases go from text that is no scene at all, through unknown components and fields, wrong
    // or oversized values, references and asset paths, to unknown keys. Some hold two mistakes at
    // once, to show that the first does not hide the second. The number 3000000000 is a valid
    // whole number but exceeds 2147483647, so it gets the range message and not the type message.
    const Case cases[] = {
        {"{ not json", {"not valid JSON", "line 1"}},
        {"[]", {"a scene file holds a JSON object"}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Nope"}]}]})",
         {"object \"/A\": unknown component kind \"Nope\""}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"nope": 1}}]}]})",
         {"object \"/A\": component Holder: unknown field \"nope\""}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"count": "x", "label": 3}}]}]})",
         {"object \"/A\": component Holder: field \"count\": expected a whole number, got \"x\"",
          "field \"label\": expected a text, got 3"}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"count": 3000000000}}]}]})",
         {"field \"count\": number 3000000000 is out of range"}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"fruit": "Kiwi"}}]}]})",
         {"field \"fruit\": unknown name \"Kiwi\""}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"component": "Holder", "fields": {"target": "/A/C"}}]}]}]})",
         {"object \"/A/B\": component Holder: field \"target\": no object at path \"/A/C\""}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"probe": "/A"}}]}]})",
         {"field \"probe\": no Probe on \"/A\""}},
        {R"({"objects": [{"name": "A", "components": [{"component": "Holder", "fields": {"probes": ["/A", 4]}}]}]})",
         {"field \"probes\": entry 0: no Probe on \"/A\""}},
        {R"({"objects": [{"name": "A", "components": [{"component": "AssetUser", "fields": {"art": "art/missing.svg"}}]}]})",
         {"field \"art\": asset file \"art/missing.svg\" is missing"}},
        {R"({"objects": [{"name": "A", "components": [{"component": "AssetUser", "fields": {"art": "/etc/passwd"}}]}]})",
         {"must be relative to the content folder"}},
        {R"({"objects": [{"name": "A", "components": [{"component": "AssetUser", "fields": {"art": "art/../../x.svg"}}]}]})",
         {"climbs out of the content folder"}},
        {R"({"objects": [{"name": "A", "colour": 1, "components": [{"component": "Probe", "enabld": true}]}]})",
         {"object \"/A\": unknown key \"colour\"", "component Probe: unknown key \"enabld\""}},
        {R"({"objects": [{"components": []}], "extra": 1})",
         {"unknown top-level key \"extra\"", "needs a \"name\""}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so objects left by one case could not be mistaken for those
        // of another.
        Engine e(Config());
        std::string path = Write(c.text);
        auto r = e.LoadScene(path);
        EXPECT_FALSE(r.ok()) << c.text;
        // In most cases object A itself is well formed; it must still not stay behind when
        // something else in the file is wrong.
        EXPECT_TRUE(e.Roots().empty()) << c.text;
        std::string all;
        for (auto& line : r.errors()) {
            // rfind with start position 0 can match only at the very beginning, which makes this a
            // test for a prefix.
            EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << "names the file: " << line;
            all += line + "\n";
        }
        for (const char* want : c.expected)
            EXPECT_NE(all.find(want), std::string::npos) << "want: " << want << "\ngot:\n" << all;
    }
}

TEST_F(SceneFileTest, CheckReportsWithoutCreatingAnything) {
    Engine e(Config());
    // The journal is shared between engines, so it is emptied before the check whose silence is
    // tested.
    Journal().clear();
    auto r = e.CheckScene(
        Write(R"({"objects": [{"name": "A", "components": [{"component": "Probe"}]}]})"));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.errors().empty());
    EXPECT_TRUE(e.Roots().empty());
    // An active Probe writes create and enable entries when it comes to life, so an empty journal
    // shows that the check never brought one up.
    EXPECT_TRUE(Journal().empty());
    // A file that cannot be read comes back as one ordinary error line in the result.
    auto missing = e.CheckScene((dir / "nowhere.json").string());
    EXPECT_FALSE(missing.ok());
    ASSERT_EQ(missing.errors().size(), 1u);
    EXPECT_NE(missing.errors()[0].find("cannot read the scene file"), std::string::npos);
}

namespace {

TEST_F(SceneFileTest, AssetPathsMustStayInsideTheContentFolderAndHoldNoControlCharacters) {
    RegisterComponent<AssetUser>();
    // Seen as text, these paths are relative and contain no "..", so the rule on climbing out does
    // not catch them. Where they lead shows only once the links are resolved.
    fs::create_symlink("/etc/passwd", dir / "art/passwd.svg");
    fs::create_symlink("/proc/self/mem", dir / "art/mem.svg");
    // Here the link is a folder in the middle of the path, so following just the last part of
    // art/etc/passwd would not reveal that it leaves the content folder.
    fs::create_directory_symlink("/etc", dir / "art/etc");
    fs::create_symlink("hat.svg", dir / "art/alias.svg");  // a link that stays inside is fine
    struct Case {
        const char* art;
        // Empty when the path must be accepted, otherwise a piece of the single error line
        // expected.
        std::string error;
    };
    const Case cases[] = {
        {"art/passwd.svg",
         "asset path \"art/passwd.svg\" leads out of the content folder (to /etc/passwd)"},
        {"art/mem.svg", "asset path \"art/mem.svg\" leads out of the content folder (to /proc/"},
        {"art/hat.svg\\u0000.png",
         "asset path \"art/hat.svg\\u0000.png\" holds a control character"},
        {"art/hat\\n.svg", "asset path \"art/hat\\u000a.svg\" holds a control character"},
        {"art/etc/passwd",
         "asset path \"art/etc/passwd\" leads out of the content folder (to /etc/passwd)"},
        {"art/alias.svg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        Engine e(Config());
        // The path is pasted into the JSON without any escaping, which is what lets a case supply
        // its own escapes.
        auto r = e.CheckScene(Write(
            std::string(
                R"({"objects": [{"name": "A", "components": [{"component": "AssetUser", "fields": {"art": ")") +
            c.art + R"("}}]}]})"));
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << ::testing::PrintToString(r.errors());
            continue;
        }
        ASSERT_FALSE(r.ok());
        // Exactly one line: a refused path must not be reported a second time, for instance as a
        // missing file.
        ASSERT_EQ(r.errors().size(), 1u);
        EXPECT_NE(r.errors()[0].find(c.error), std::string::npos) << r.errors()[0];
    }
}

}  // namespace

namespace {

// A catalogue-sized file: enough templates that they are built on worker threads. Template i
// carries values made from i, references to a live object, to its own child and to the next
// template, and an asset; `bad` rewrites the text of chosen templates.
std::string LargeScene(int count, const std::function<std::string(int, std::string)>& bad = {}) {
    // The live object refers to the last template, so its reference can be resolved only after the
    // whole file has been built. The count must be at least 1; with 0 it would name template T-1.
    std::string s = R"({"objects": [{"name": "Live", "components": [{"component": "Holder", )"
                    R"("fields": {"probe": "template:/T)" +
                    std::to_string(count - 1) + R"(/Kid"}}]}], "templates": [)";
    const char* fruits[] = {"Apple", "Pear", "Plum"};
    for (int i = 0; i < count; ++i) {
        // Wraps round, so the last template refers to the first: with 1500 templates, T1499 points
        // at T0. The references therefore run both forward and backward in the file.
        std::string next = std::to_string((i + 1) % count);
        // For i = 2 this gives name T2, position [2, 0.5], count -2, ratio 2.25, label t2, flag
        // false, fruit Plum, offset [1, 2, 2] and numbers [2, 7]. The test that loads this scene
        // recomputes the same values, so a change here needs the same change there.
        std::string t =
            R"({"name": "T)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
            R"(, 0.5], "components": [)" + R"({"component": "Holder", "fields": {"count": )" +
            std::to_string(-i) + R"(, "ratio": )" + std::to_string(i) + R"(.25, "label": "t)" +
            std::to_string(i) + R"(", "flag": )" + (i % 2 ? "true" : "false") + R"(, "fruit": ")" +
            fruits[i % 3] + R"(", "tint": "#ff0000", )" + R"("offset": [1, 2, )" +
            std::to_string(i) + R"(], "numbers": [)" + std::to_string(i) +
            R"(, 7], "target": "/Live", "probe": "template:/T)" + std::to_string(i) +
            R"(/Kid", "probes": ["template:/T)" + next +
            R"(/Kid", null]}}, {"component": "AssetUser", "fields": {"art": "art/hat.svg"}}], )" +
            R"("children": [{"name": "Kid", "components": [{"component": "Probe"}]}]})";
        // The hook receives the finished text of one template, so whatever it searches for must
        // match the spelling and spacing above exactly.
        if (bad) t = bad(i, t);
        s += (i ? ", " : "") + t;
    }
    return s + "]}";
}

}  // namespace

TEST_F(SceneFileTest, ALargeSceneLoadsEveryTemplateAsWritten) {
    RegisterComponent<AssetUser>();
    constexpr int kCount = 1500;
    Engine e(Config());
    auto r = e.LoadScene(Write(LargeScene(kCount)));
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors());
    SceneObject* live = e.FindByPath("/Live");
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(e.Templates().size(), static_cast<size_t>(kCount));
    // T1499 is the last entry in the file, and the live object that refers to it is the first.
    EXPECT_EQ(
        live->GetComponent<Holder>()->probe.Get(),
        e.FindByPath("template:/T" + std::to_string(kCount - 1) + "/Kid")->GetComponent<Probe>());
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        SceneObject* t = e.Templates()[static_cast<size_t>(i)];
        // Templates built on several threads may be finished in any order, yet the list must
        // follow the file.
        ASSERT_EQ(t->Name(), "T" + std::to_string(i)) << "file order";
        EXPECT_EQ(t->LocalPosition(), (Vec3{static_cast<float>(i), 0.5f, 0}));
        auto* h = t->GetComponent<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->count, -i);
        // Quarters of this size are held exactly by a float, so a plain equality is enough.
        EXPECT_EQ(h->ratio, static_cast<float>(i + 0.25));
        EXPECT_EQ(h->label, "t" + std::to_string(i));
        EXPECT_EQ(h->flag, i % 2 == 1);
        // Relies on the Fruit enum having the same order as the array of names in LargeScene:
        // Apple, Pear, Plum.
        EXPECT_EQ(h->fruit, static_cast<Fruit>(i % 3));
        EXPECT_EQ(h->tint.r, 1);
        EXPECT_EQ(h->tint.g, 0);
        EXPECT_EQ(h->offset, (Vec3{1, 2, static_cast<float>(i)}));
        EXPECT_EQ(h->numbers, (std::vector<int32_t>{i, 7}));
        EXPECT_EQ(h->target.Get(), live);
        // Reaches the child by position and not by path, so the expected pointer does not depend
        // on the path lookup under test.
        auto kidOf = [&](int k) {
            return e.Templates()[static_cast<size_t>(k)]->Children().front()->GetComponent<Probe>();
        };
        EXPECT_EQ(h->probe.Get(), kidOf(i));
        ASSERT_EQ(h->probes.size(), 2u);
        EXPECT_EQ(h->probes[0].Get(), kidOf((i + 1) % kCount));
        EXPECT_FALSE(h->probes[1]);
        auto* a = t->GetComponent<AssetUser>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->art.Path(), "art/hat.svg");
    }
}

// The problems of a large file are the ones a small file with the same entries gives, all of
// them, in file order: problems in building first (they stop the fields from being set), then
// each field's.
TEST_F(SceneFileTest, ALargeSceneReportsEveryProblemInFileOrder) {
    RegisterComponent<AssetUser>();
    // Changes the first match only and returns the text unchanged when there is none. A search
    // text that no longer fits LargeScene therefore plants no mistake, and the case fails because
    // an expected line is absent.
    auto replace = [](std::string t, const std::string& from, const std::string& to) {
        size_t at = t.find(from);
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::function<std::string(int, std::string)> bad;
        // The complete list in order, unlike the loose pieces of text used for the small files.
        std::vector<std::string> expected;  // after "<file>: "
    };
    const Case cases[] = {
        {"building",
         [&](int i, std::string t) {
             if (i == 3) return replace(t, "\"position\"", "\"colour\": 1, \"position\"");
             if (i == 1200) return replace(t, "\"AssetUser\"", "\"Nope\"");
             // Deliberately absent from the expected lines: T3 and T1200 already fail while being
             // built, so fields are never set and this wrong count goes unreported.
             if (i == 1201) return replace(t, "\"count\": -1201", "\"count\": \"x\"");
             return t;
         },
         {"object \"template:/T3\": unknown key \"colour\"",
          "object \"template:/T1200\": unknown component kind \"Nope\""}},
        {"fields",
         [&](int i, std::string t) {
             if (i == 2) return replace(t, "\"count\": -2", "\"count\": \"x\"");
             if (i == 700) return replace(t, "art/hat.svg", "art/none.svg");
             if (i == 1300) return replace(t, "\"label\"", "\"nope\": 1, \"label\"");
             // T1301 names T1302 only in the first entry of its probes list, since its own probe
             // field names T1301. That is why the error speaks of entry 0.
             if (i == 1301) return replace(t, "template:/T1302/Kid", "template:/T9999/Kid");
             return t;
         },
         {"object \"template:/T2\": component Holder: field \"count\": expected a whole "
          "number, got \"x\"",
          "object \"template:/T700\": component AssetUser: field \"art\": asset file "
          "\"art/none.svg\" is missing (looked in " +
              (dir / "art/none.svg").string() + ")",
          "object \"template:/T1300\": component Holder: unknown field \"nope\"",
          "object \"template:/T1301\": component Holder: field \"probes\": entry 0: no object at "
          "path \"template:/T9999/Kid\""}},
        // Only what is looked up once every object exists: an asset, a reference.
        {"look-ups",
         [&](int i, std::string t) {
             // The two mistakes are of different kinds and far apart, a reference in T5 and an
             // asset in T1400, and must still come out in file order.
             if (i == 5) return replace(t, "\"target\": \"/Live\"", "\"target\": \"/Dead\"");
             if (i == 1400) return replace(t, "art/hat.svg", "art/none.svg");
             return t;
         },
         {"object \"template:/T5\": component Holder: field \"target\": no object at path "
          "\"/Dead\"",
          "object \"template:/T1400\": component AssetUser: field \"art\": asset file "
          "\"art/none.svg\" is missing (looked in " +
              (dir / "art/none.svg").string() + ")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e(Config());
        // The same size as in the loading test, so the errors are gathered from templates built in
        // the same way.
        std::string path = Write(LargeScene(1500, c.bad));
        auto r = e.LoadScene(path);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(e.Roots().empty());
        EXPECT_TRUE(e.Templates().empty());
        std::vector<std::string> want;
        for (const std::string& line : c.expected) want.push_back(path + ": " + line);
        // Comparing whole lists checks the wording, the number of lines and their order together,
        // so a repeated or extra error fails too.
        EXPECT_EQ(r.errors(), want);
    }
}
