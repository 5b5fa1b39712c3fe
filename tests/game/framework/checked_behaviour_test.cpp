/*
 * Checks how a CheckedBehaviour starts up: it links the companions its class declares, validates
 * its fields, initialises what it can reach and then awakes. Small component classes with one
 * trait each are registered, placed in scenes written as JSON text and loaded by the shared
 * fixture. The results are read back from the error log, compared line by line and in order, and
 * from a journal that the ChkNode classes write when they awake. The journal is static and shared
 * by the tests, so it is cleared before each one. The last test is separate and holds the declared
 * ancestry of the registered kinds against their real C++ classes.
 */
#include "game/framework/checked_behaviour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "app/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_view.h"
#include "scene_fixture.h"
#include "support/test_components.h"

using namespace platform;
using namespace Quarn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The platform's lists are never unset; this list type can be, to show that an unset list is
// passed over by validation.
namespace chk_test {
struct MaybeList {
    // No value means unset, which differs from a list that is present but has no elements.
    std::optional<std::vector<std::string>> items;
};
}  // namespace chk_test

template <>
struct platform::ValueTraits<chk_test::MaybeList> {
    // Declared as an array, so the rules for arrays would apply to the field if IsUnset didn't
    // take it out first.
    static constexpr ValueKind kind = ValueKind::Array;
    static constexpr OtherKind other = OtherKind::None;
    static Result<> Load(chk_test::MaybeList& out, const JsonValue& j, LoadContext&) {
        // The comma operator clears the list and then returns Ok() in one statement: a JSON null
        // is a valid way to say unset.
        if (j.IsNull()) return out.items.reset(), Ok();
        if (!j.IsArray()) return Fail("expected a list");
        // Created before the loop, so that an empty JSON list gives a list without elements and
        // not an unset one.
        out.items.emplace();
        for (JsonValue v : j) {
            if (!v.IsString()) return Fail("expected texts");
            out.items->emplace_back(v.AsString());
        }
        return Ok();
    }
    static bool IsUnset(const chk_test::MaybeList& v) { return !v.items; }
};

namespace chk_test {

using testing_support::Fruit;

// One field for each validation rule, valid by default except where the scene says otherwise.
class ChkFields : public CheckedBehaviour {
    PLATFORM_COMPONENT(ChkFields, CheckedBehaviour)
    static void Describe(FieldTable<ChkFields>& t) {
        // The order of these calls is the order in which validation reports, which the case
        // SeveralInDeclarationOrder relies on.
        t.Field("name", &ChkFields::name);
        t.Field("optName", &ChkFields::optName).Mark<CanBeEmpty>();
        t.Field("count", &ChkFields::count);
        t.Field("ratio", &ChkFields::ratio);
        t.Field("precise", &ChkFields::precise);
        // Each marker lifts a single rule: zeroOk still refuses -1, and negOk below still refuses
        // 0.
        t.Field("zeroOk", &ChkFields::zeroOk).Mark<CanBeZero>();
        t.Field("negOk", &ChkFields::negOk).Mark<CanBeNegative>();
        t.Field("mode", &ChkFields::mode);
        t.Field("numbers", &ChkFields::numbers);
        t.Field("optNumbers", &ChkFields::optNumbers).Mark<CanBeEmpty>();
        t.Field("targets", &ChkFields::targets);
        t.Field("holeyTargets", &ChkFields::holeyTargets).Mark<CanHaveNullElements>();
        t.Field("maybe", &ChkFields::maybe);  // left unset in every case
        t.Field("target", &ChkFields::target);
        t.Field("optTarget", &ChkFields::optTarget).Mark<CanBeNull>();
        t.Field("tint", &ChkFields::tint);
        // Never checked: other kinds, private, hidden or unsaved fields.
        t.Field("flag", &ChkFields::flag);
        t.Field("big", &ChkFields::big);
        // Its value is -4, which CanBeZero would not excuse. A scene without errors therefore
        // shows that private fields are left out.
        t.PrivateField("secret", &ChkFields::secret).Mark<CanBeZero>();
        t.Field("hidden", &ChkFields::hidden).HideInPanel();
        t.Field("scratch", &ChkFields::scratch).NotSerialized();
    }
    // Empty by default and thus invalid; the rule test supplies a text for it, and likewise
    // objects for the reference fields that need them.
    std::string name;
    std::string optName;
    int32_t count = 1;
    float ratio = 1;
    double precise = 1;
    double zeroOk = 1;
    double negOk = 1;
    // Enums are validated through their number. Pear passes, while Apple is reported as 0.
    Fruit mode = Fruit::Pear;
    std::vector<int32_t> numbers{1};
    std::vector<int32_t> optNumbers;
    // Two separate rules apply to this list: it must have elements, and none of them may be null.
    // An empty list breaks just the first.
    std::vector<Ref<SceneObject>> targets;
    std::vector<Ref<SceneObject>> holeyTargets;
    MaybeList maybe;
    Ref<SceneObject> target;
    Ref<SceneObject> optTarget;
    Color tint;
    bool flag = false;
    int64_t big = 0;
    int32_t hidden = 0;
    int32_t scratch = 0;

  private:
    int32_t secret = -4;
};

// Own static field is checked; the base's static field is not seen from a subclass.
class ChkParent : public CheckedBehaviour {
    // Each field here is invalid by default, so any field that validation looks at shows up as an
    // error line.
    PLATFORM_COMPONENT(ChkParent, CheckedBehaviour)
    static void Describe(FieldTable<ChkParent>& t) {
        t.Field("parentCount", &ChkParent::parentCount);
        t.StaticField("parentStatic", &ChkParent::parentStatic);
        t.PrivateField("parentSecret", &ChkParent::parentSecret);
    }
    int32_t parentCount = 0;
    static inline int32_t parentStatic = 0;

  private:
    std::string parentSecret;
};

// A scene that sets no fields yields three lines for this class: childName, childStatic and the
// inherited parentCount. The base's static and private fields are just as invalid but stay silent.
class ChkChild : public ChkParent {
    PLATFORM_COMPONENT(ChkChild, ChkParent)
    static void Describe(FieldTable<ChkChild>& t) {
        t.Field("childName", &ChkChild::childName);
        t.StaticField("childStatic", &ChkChild::childStatic);
    }
    std::string childName;
    static inline double childStatic = 0;
};

class ChkLens : public Component {
    PLATFORM_COMPONENT(ChkLens, Component)
};
// Counts as a ChkLens when a component is looked up by kind, but not when companions are linked,
// where the declared kind has to be the same.
class ChkSpecialLens : public ChkLens {
    PLATFORM_COMPONENT(ChkSpecialLens, ChkLens)
};
class ChkGear : public Component {
    PLATFORM_COMPONENT(ChkGear, Component)
};

class ChkLinker : public CheckedBehaviour {
    PLATFORM_COMPONENT(ChkLinker, CheckedBehaviour)
    static void Describe(FieldTable<ChkLinker>& t) {
        // Linking fills an AutoLink field just when its kind is named here. A required kind that
        // the object lacks is logged as an error.
        t.Requires<ChkLens, ChkGear>();
        t.Field("lens", &ChkLinker::lens).Mark<AutoLink>();
        // A list field receives each component of its kind on the object, and being private
        // doesn't keep it from being linked. It does keep it from being validated, so an empty
        // list adds no array error.
        t.PrivateField("gears", &ChkLinker::gears).Mark<AutoLink>();
        // Declared kinds must match exactly: a lens subclass is not covered by ChkLens.
        t.Field("special", &ChkLinker::special).Mark<AutoLink, CanBeNull>();
        t.Field("manual", &ChkLinker::manual).Mark<CanBeNull>();
    }
    Ref<ChkLens> lens;
    Ref<ChkSpecialLens> special;
    Ref<ChkLens> manual;
    const std::vector<Ref<ChkGear>>& Gears() const { return gears; }

  private:
    std::vector<Ref<ChkGear>> gears;
};

// Links its own field and, at the base level, the base's private one.
class ChkLinkerChild : public ChkLinker {
    PLATFORM_COMPONENT(ChkLinkerChild, ChkLinker)
    static void Describe(FieldTable<ChkLinkerChild>& t) {
        t.Field("childLens", &ChkLinkerChild::childLens).Mark<AutoLink>();
    }
    Ref<ChkLens> childLens;
};

// Journals its start-up, and what it could rely on by then.
inline std::vector<std::string>& Journal() {
    // Built on first use and kept for the life of the process, hence the clearing in SetUp.
    static std::vector<std::string> j;
    return j;
}

class ChkNode : public CheckedBehaviour {
    PLATFORM_COMPONENT(ChkNode, CheckedBehaviour)
    static void Describe(FieldTable<ChkNode>& t) {
        t.Field("must", &ChkNode::must);
        t.Field("peer", &ChkNode::peer).Mark<CanBeNull>();
        t.Field("peers", &ChkNode::peers).Mark<CanBeEmpty, CanHaveNullElements>();
        t.Field("plain", &ChkNode::plain).Mark<CanBeNull>();
    }
    // Left at 0 on purpose: each validation of a node then leaves one error line, which shows who
    // was validated, how often and in which order.
    int32_t must = 0;
    Ref<ChkNode> peer;
    std::vector<Ref<ChkNode>> peers;
    // A field of the base kind is not followed.
    Ref<CheckedBehaviour> plain;
    int awakes = 0;

  protected:
    void OnAwake() override {
        ++awakes;
        std::string seen;
        // The null test comes first and stops the evaluation, so a hole in the list gives "-"
        // without being dereferenced. One initialised peer followed by a hole gives "+-".
        for (auto& p : peers) seen += p && p->IsInitialized() ? "+" : "-";
        Journal().push_back("awake " + Object().Name() +
                            " peer:" + (peer ? (peer->IsInitialized() ? "+" : "-") : "none") +
                            " peers:" + seen);
    }
};

// The class marker makes creation skip the initialisation and go straight to OnAwake, with a log
// line that says so.
class ChkRuntime : public ChkNode {
    PLATFORM_COMPONENT(ChkRuntime, ChkNode)
    static void Describe(FieldTable<ChkRuntime>& t) { t.ClassMarker<CanBeAddedInRuntime>(); }
};
// The marker is inherited.
class ChkRuntimeChild : public ChkRuntime {
    PLATFORM_COMPONENT(ChkRuntimeChild, ChkRuntime)
};

// Takes over the creation step: initialised only when another component reaches it.
class ChkSelfStarter : public ChkNode {
    PLATFORM_COMPONENT(ChkSelfStarter, ChkNode)

  protected:
    // Replacing the step with nothing drops both the component's own initialisation and its
    // OnAwake. It can still be initialised when another component on the same object reaches it.
    void OnCreate() override {}
};

// Makes the kinds known under the names the scenes use. ChkParent and ChkRuntime aren't listed, as
// no scene places them directly. This runs before each test, so registering a kind again has to be
// harmless.
void Register() {
    RegisterComponent<ChkFields>();
    RegisterComponent<ChkChild>();
    RegisterComponent<ChkLens>();
    RegisterComponent<ChkSpecialLens>();
    RegisterComponent<ChkGear>();
    RegisterComponent<ChkLinker>();
    RegisterComponent<ChkLinkerChild>();
    RegisterComponent<ChkNode>();
    RegisterComponent<ChkRuntimeChild>();
    RegisterComponent<ChkSelfStarter>();
}

struct CheckedBehaviourTest : game_test::SceneFixture {
    void SetUp() override {
        // The base set-up runs first; the journal is cleared last, so a test starts with no lines
        // from the one before.
        SceneFixture::SetUp();
        Register();
        Journal().clear();
    }
};

std::string Where(const std::string& cls, const std::string& obj) {
    return cls + " on object " + obj;
}

// --- validation rules -------------------------------------------------------------------------

struct RuleCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    nlohmann::json fields;  // merged over a valid base; null removes a key
    // The complete list of error lines in order; an empty list demands silence.
    std::vector<std::string> expected;
};

// Fixed to the one class and object that the rule test builds its scene from.
std::string Loc() {
    return Where("ChkFields", "Host");
}
std::string Empty(const char* f) {
    return std::string(f) + " is empty in " + Loc() +
           ". You should set some text for it in the Inspector";
}
std::string Zero(const char* f) {
    return std::string(f) + " is 0 in " + Loc() +
           ". It can't be 0. You should set it to something != 0 in the Inspector";
}
// v is the number as the message prints it, without padding zeros: -1 in a double field reads
// "-1", and minus a half reads "-0.5".
std::string Negative(const char* f, const char* v) {
    return std::string(f) + " is " + v + " in " + Loc() +
           ". It can't be < 0. You should set it to something >= 0 in the Inspector";
}
std::string ArrayEmpty(const char* f) {
    return std::string(f) + " array empty in " + Loc() +
           ". Make sure you have filled the array in Inspector";
}
std::string NullElement(const char* f) {
    return "A null element found in array " + std::string(f) + " in " + Loc() +
           ". Make sure you set up the links to all array elemens in Inspector";
}
std::string Null(const char* f) {
    return std::string(f) + " is null in " + Loc() + ". You should set it in the Inspector";
}

// A case changes just the fields it names; the rest keep the valid base, so an extra line in the
// result points to a rule that fired where it should not.
const RuleCase kRuleCases[] = {
    {"AllValid", {}, {}},
    {"EmptyText", {{"name", ""}}, {Empty("name")}},
    {"TextLeftOut", {{"name", nullptr}}, {Empty("name")}},
    {"EmptyTextAllowed", {{"optName", ""}}, {}},
    {"IntZero", {{"count", 0}}, {Zero("count")}},
    {"IntNegative", {{"count", -3}}, {Negative("count", "-3")}},
    {"FloatNegativeHalf", {{"ratio", -0.5}}, {Negative("ratio", "-0.5")}},
    {"FloatPositive", {{"ratio", 2.5}}, {}},
    {"DoubleZero", {{"precise", 0}}, {Zero("precise")}},
    {"ZeroAllowed", {{"zeroOk", 0}}, {}},
    {"ZeroAllowedStillNotNegative", {{"zeroOk", -1}}, {Negative("zeroOk", "-1")}},
    {"NegativeAllowed", {{"negOk", -3}}, {}},
    {"NegativeAllowedStillNotZero", {{"negOk", 0}}, {Zero("negOk")}},
    {"EnumCountsAsInt", {{"mode", "Apple"}}, {Zero("mode")}},
    {"EmptyNumbers", {{"numbers", nlohmann::json::array()}}, {ArrayEmpty("numbers")}},
    {"EmptyNumbersAllowed", {{"optNumbers", nlohmann::json::array()}}, {}},
    {"EmptyRefsGiveNoNullLine", {{"targets", nlohmann::json::array()}}, {ArrayEmpty("targets")}},
    {"RefsWithHole", {{"targets", {"/Spare", nullptr}}}, {NullElement("targets")}},
    {"HoleAllowed", {{"holeyTargets", {nullptr}}}, {}},
    {"HoleAllowedStillNotEmpty",
     {{"holeyTargets", nlohmann::json::array()}},
     {ArrayEmpty("holeyTargets")}},
    {"NullReference", {{"target", nullptr}}, {Null("target")}},
    {"NullAllowed", {{"optTarget", nullptr}}, {}},
    {"SeveralInDeclarationOrder",
     {{"target", nullptr}, {"name", ""}, {"count", 0}},
     {Empty("name"), Zero("count"), Null("target")}},
};

struct RuleTest : CheckedBehaviourTest, ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, ReportsExactlyTheExpectedLines) {
    // Covers the fields whose C++ defaults would break a rule. optTarget may be null, but is set
    // so that its case changes something.
    nlohmann::json fields = {{"name", "ok"},
                             {"targets", {"/Spare"}},
                             {"holeyTargets", {"/Spare"}},
                             {"target", "/Spare"},
                             {"optTarget", "/Spare"}};
    for (auto& [key, value] : GetParam().fields.items()) {
        // A null has two meanings here. For the two references it stays in the scene as a null
        // link; for another field it removes the key, so TextLeftOut tests the class default and
        // not an explicit value.
        if (value.is_null() && key != "target" && key != "optTarget")
            fields.erase(key);
        else
            fields[key] = value;
    }
    // Spare carries no components and exists so that the references have an object to point to.
    nlohmann::json scene = {
        {"objects",
         {{{"name", "Host"}, {"components", {{{"component", "ChkFields"}, {"fields", fields}}}}},
          {{"name", "Spare"}}}}};
    Load(scene.dump());
    EXPECT_EQ(Errors(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CheckedBehaviour, RuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CheckedBehaviourTest, ChecksOwnFieldsFirstThenInheritedInstanceFields) {
    // Without any fields in the scene, the defaults of both classes are what gets validated.
    Load(R"({"objects": [{"name": "Kid", "components": [{"component": "ChkChild"}]}]})");
    std::string at = Where("ChkChild", "Kid");
    EXPECT_THAT(
        Errors(),
        ElementsAre(
            "childName is empty in " + at + ". You should set some text for it in the Inspector",
            "childStatic is 0 in " + at +
                ". It can't be 0. You should set it to something != 0 in the Inspector",
            "parentCount is 0 in " + at +
                ". It can't be 0. You should set it to something != 0 in the Inspector"));
}

// --- linking ----------------------------------------------------------------------------------

TEST_F(CheckedBehaviourTest, LinksDeclaredCompanionsAtEveryClassLevel) {
    // The scene points lens at Other on purpose, so the test can tell a link made by the code from
    // one that was loaded. Host has its own lens, a lens subclass and two gears.
    Engine& e = Load(R"({"objects": [
      {"name": "Other", "components": [{"component": "ChkSpecialLens"}, {"component": "ChkLens"}]},
      {"name": "Host", "components": [
        {"component": "ChkLens"}, {"component": "ChkGear"}, {"component": "ChkSpecialLens"}, {"component": "ChkGear"},
        {"component": "ChkLinkerChild", "fields": {"lens": "/Other", "special": "/Other", "manual": "/Other"}}]}]})");
    SceneObject* host = e.FindByPath("/Host");
    SceneObject* other = e.FindByPath("/Other");
    auto* linker = host->GetComponent<ChkLinkerChild>();
    auto gears = host->GetComponents<ChkGear>();
    // Linking replaces the value from the scene with the companion on the same object.
    EXPECT_EQ(linker->lens.Get(), host->GetComponent<ChkLens>());
    EXPECT_EQ(linker->childLens.Get(), host->GetComponent<ChkLens>());
    ASSERT_EQ(linker->Gears().size(), 2u);
    // The linked list keeps the order in which the components stand on the object.
    EXPECT_EQ(linker->Gears()[0].Get(), gears[0]);
    EXPECT_EQ(linker->Gears()[1].Get(), gears[1]);
    // Not named by any declaration, or not marked: left as the scene set them, silently.
    EXPECT_EQ(linker->special.Get(), other->GetComponent<ChkSpecialLens>());
    EXPECT_EQ(linker->manual.Get(), other->GetComponent<ChkLens>());
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(CheckedBehaviourTest, MissingCompanionIsLoggedOnEveryLinkingPass) {
    // lens is given a valid target on another object. Linking must still look at Lonely itself,
    // find nothing and clear the field.
    Engine& e = Load(R"({"objects": [{"name": "Lonely", "components": [
      {"component": "ChkLinker", "fields": {"lens": {"object": "/Helper", "component": "ChkLens"}}}]},
      {"name": "Helper", "components": [{"component": "ChkLens"}]}]})");
    auto* linker = e.FindByPath("/Lonely")->GetComponent<ChkLinker>();
    std::string lensLine = "Component ChkLens is required by " + Where("ChkLinker", "Lonely") +
                           " but the component is missing";
    std::string gearLine = "Component ChkGear is required by " + Where("ChkLinker", "Lonely") +
                           " but the component is missing";
    // Linking runs at the start of its own initialisation and again when its broadcast reaches
    // it; validation in between sees the field as linking left it.
    EXPECT_THAT(Errors(), ElementsAre(lensLine, gearLine,
                                      "lens is null in " + Where("ChkLinker", "Lonely") +
                                          ". You should set it in the Inspector",
                                      lensLine, gearLine));
    EXPECT_FALSE(linker->lens) << "re-linked to none, not kept from the scene file";
    EXPECT_TRUE(linker->Gears().empty());

    log->Clear();
    linker->InitCheckedBehaviour();
    // A further call links again, and so logs both missing companions, but doesn't repeat the
    // validation: the line about the null lens is absent.
    EXPECT_THAT(Errors(), ElementsAre(lensLine, gearLine));
}

TEST_F(CheckedBehaviourTest, RequiredComponentLookupsInBothForms) {
    // must is 1 so that the node itself adds no error line and the later count covers the lookups
    // alone.
    Engine& e = Load(
        R"({"objects": [{"name": "Host", "components": [{"component": "ChkGear"}, {"component": "ChkGear"},
      {"component": "ChkSpecialLens"}, {"component": "ChkNode", "fields": {"must": 1}}]}]})");
    SceneObject* host = e.FindByPath("/Host");
    auto* node = host->GetComponent<ChkNode>();
    // A lookup by base kind accepts a subclass, so the special lens serves as a ChkLens.
    EXPECT_EQ(node->GetRequiredComponent<ChkLens>(), host->GetComponent<ChkSpecialLens>());
    EXPECT_EQ(node->GetRequiredComponent(TypeOf<ChkLens>()), host->GetComponent<ChkSpecialLens>());
    EXPECT_EQ(node->GetRequiredComponents<ChkGear>().size(), 2u);
    EXPECT_EQ(node->GetRequiredComponents(TypeOf<ChkGear>()).size(), 2u);
    EXPECT_THAT(Errors(), IsEmpty());

    std::string missing = "Component ChkLinker is required by " + Where("ChkNode", "Host") +
                          " but the component is missing";
    EXPECT_EQ(node->GetRequiredComponent<ChkLinker>(), nullptr);
    EXPECT_EQ(node->GetRequiredComponent(TypeOf<ChkLinker>()), nullptr);
    EXPECT_TRUE(node->GetRequiredComponents<ChkLinker>().empty());
    EXPECT_TRUE(node->GetRequiredComponents(TypeOf<ChkLinker>()).empty());
    // Each of the four failed lookups logs one line, the list forms included, and names the
    // component that asked, not the one that is absent.
    EXPECT_THAT(Errors(), ElementsAre(missing, missing, missing, missing));
}

// --- reaching other components ----------------------------------------------------------------

// Root holds A, with a switched-off child B; Other holds C, and A and C reference each other; A
// also reaches template D through a list with a hole, and E only through a base-kind field.
constexpr const char* kWeb = R"({"objects": [
  {"name": "Root", "components": [{"component": "ChkNode", "fields": {
      "peer": "/Other", "peers": [{"object": "template:/Tpl", "component": "ChkNode"}, null], "plain": "/Loose"}}],
   "children": [{"name": "Kid", "active": false, "components": [{"component": "ChkNode"}]}]},
  {"name": "Other", "components": [{"component": "ChkNode", "fields": {"peer": "/Root"}}]},
  {"name": "Loose", "active": false, "components": [{"component": "ChkNode"}]}],
 "templates": [{"name": "Tpl", "components": [{"component": "ChkNode"}]}]})";

std::string MustLine(const std::string& obj) {
    return "must is 0 in " + Where("ChkNode", obj) +
           ". It can't be 0. You should set it to something != 0 in the Inspector";
}

TEST_F(CheckedBehaviourTest, InitialisesSubtreeAndReferencesOnceEachBeforeOnAwake) {
    Engine& e = Load(kWeb);
    // Depth first: A itself, its subtree (switched off included), then what its fields reach.
    EXPECT_THAT(Errors(),
                ElementsAre(MustLine("Root"), MustLine("Kid"), MustLine("Other"), MustLine("Tpl")));
    // Each OnAwake runs once, in its own creation step, with everything it reaches initialised.
    EXPECT_THAT(Journal(), ElementsAre("awake Root peer:+ peers:+-", "awake Other peer:+ peers:"));
    EXPECT_FALSE(e.FindByPath("template:/Tpl")->GetComponent<ChkNode>()->WasCreated());
    // Loose is switched off and is named just by the field of the base kind, so nothing
    // initialises it.
    EXPECT_FALSE(e.FindByPath("/Loose")->GetComponent<ChkNode>()->IsInitialized());

    // Switching the child on creates it: OnAwake now, validation not again.
    log->Clear();
    // Kid was validated during the load through Root; its creation step now finds that done and
    // goes on to OnAwake.
    e.FindByPath("/Root/Kid")->SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("awake Root peer:+ peers:+-",
                                       "awake Other peer:+ peers:", "awake Kid peer:none peers:"));
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_EQ(e.FindByPath("/Root")->GetComponent<ChkNode>()->awakes, 1);
}

TEST_F(CheckedBehaviourTest, RuntimeClassSkipsInitialisationButStillAwakes) {
    Engine& e = Load(
        R"({"objects": [{"name": "Late", "components": [{"component": "ChkRuntimeChild"}]}]})");
    EXPECT_THAT(
        Lines(LogLevel::Info),
        ElementsAre(
            "Component ChkRuntimeChild can be added in runtime, Awake skips InitCheckedBehaviour"));
    // must is 0 here as well, so the silence shows that validation really was skipped.
    EXPECT_THAT(Errors(), IsEmpty());
    auto* c = e.FindByPath("/Late")->GetComponent<ChkRuntimeChild>();
    EXPECT_EQ(c->awakes, 1);
    EXPECT_FALSE(c->IsInitialized());

    // The marker affects the creation step alone. An explicit call still validates, and doesn't
    // run OnAwake a second time.
    c->InitCheckedBehaviour();
    EXPECT_THAT(
        Errors(),
        ElementsAre("must is 0 in " + Where("ChkRuntimeChild", "Late") +
                    ". It can't be 0. You should set it to something != 0 in the Inspector"));
    EXPECT_EQ(c->awakes, 1);
}

TEST_F(CheckedBehaviourTest, TakenOverCreationIsInitialisedOnlyByOthers) {
    Engine& e = Load(R"({"objects": [
      {"name": "Alone", "components": [{"component": "ChkSelfStarter"}]},
      {"name": "Shared", "components": [{"component": "ChkSelfStarter"}, {"component": "ChkNode", "fields": {"must": 1}}]}]})");
    // Nothing else on Alone could reach the component, while on Shared the ChkNode initialises its
    // neighbour on the same object.
    EXPECT_FALSE(e.FindByPath("/Alone")->GetComponent<ChkSelfStarter>()->IsInitialized());
    EXPECT_TRUE(e.FindByPath("/Shared")->GetComponent<ChkSelfStarter>()->IsInitialized());
    // The node on Shared has must set to 1, so the one line left belongs to the self-starter.
    EXPECT_THAT(
        Errors(),
        ElementsAre("must is 0 in " + Where("ChkSelfStarter", "Shared") +
                    ". It can't be 0. You should set it to something != 0 in the Inspector"));
    // Only the plain node on Shared ran its creation step.
    EXPECT_THAT(Journal(), ElementsAre("awake Shared peer:none peers:"));
    EXPECT_EQ(e.FindByPath("/Alone")->GetComponent<ChkSelfStarter>()->awakes, 0);
}

TEST_F(CheckedBehaviourTest, CheckModeValidatesEverythingWithoutAwaking) {
    Engine& e = Load(kWeb, /*runCreation=*/false);
    std::vector<std::string> lines = ValidateSceneForCheck(e);
    // Loose comes last and is new compared with a normal start: the check also covers components
    // that no other one reaches.
    EXPECT_THAT(lines, ElementsAre(MustLine("Root"), MustLine("Kid"), MustLine("Other"),
                                   MustLine("Tpl"), MustLine("Loose")));
    EXPECT_THAT(Journal(), IsEmpty());
    EXPECT_FALSE(e.FindByPath("/Root")->GetComponent<ChkNode>()->WasCreated());
}

// Start-up and the canvas find components by their registered kind (TypeInfo::IsA) instead of
// by dynamic_cast; that only holds while every kind the program knows declares the C++ base it
// really has. A kind that named another base would be skipped by validation or by the layout.
TEST(RegisteredKindsTest, DeclaredAncestryMatchesTheClasses) {
    app::RegisterAllComponents();
    // Pairs a registered kind with a question to the compiler's own type information, which serves
    // as the truth that the declared ancestry is measured against.
    struct Probe {
        const TypeInfo& kind;
        bool (*is)(const Component&);
    };
    const std::vector<Probe> probes = {
        {TypeOf<CheckedBehaviour>(),
         [](const Component& c) { return dynamic_cast<const CheckedBehaviour*>(&c) != nullptr; }},
        {TypeOf<UiRect>(),
         [](const Component& c) { return dynamic_cast<const UiRect*>(&c) != nullptr; }},
        {TypeOf<UiVisual>(),
         [](const Component& c) { return dynamic_cast<const UiVisual*>(&c) != nullptr; }},
        {TypeOf<UiLayoutGroup>(),
         [](const Component& c) { return dynamic_cast<const UiLayoutGroup*>(&c) != nullptr; }},
        {TypeOf<UiScrollView>(),
         [](const Component& c) { return dynamic_cast<const UiScrollView*>(&c) != nullptr; }},
        {TypeOf<UiClip>(),
         [](const Component& c) { return dynamic_cast<const UiClip*>(&c) != nullptr; }},
        {TypeOf<UiSafeArea>(),
         [](const Component& c) { return dynamic_cast<const UiSafeArea*>(&c) != nullptr; }},
    };
    size_t kinds = 0;
    for (const TypeInfo* type : TypeRegistry::All()) {
        // A kind without a factory can't be instantiated, so there is no object to ask.
        if (!type->factory) continue;
        std::unique_ptr<Component> c = type->factory();
        // The comparison below is meaningless if the factory makes an object of another kind, so
        // the test stops here.
        ASSERT_EQ(&c->Type(), type) << type->name << " reports another kind";
        for (const Probe& p : probes)
            EXPECT_EQ(type->IsA(p.kind), p.is(*c)) << type->name << " and " << p.kind.name;
        ++kinds;
    }
    // Without a lower limit, an empty registry would pass the loop untested.
    EXPECT_GT(kinds, 40u);
}

}  // namespace chk_test
