/*
 * Checks how singleton components are found, created, kept across scene loads and refused after
 * quitting. Scenes place some of the small component classes by name, and others come into being
 * on the first Instance call. SgtCaller's hook lets a test call Instance in the middle of a load,
 * before the placed singleton has run its own creation step. Results are checked as pointers and
 * often as exact log lines, so an extra or repeated message fails those tests.
 */
#include "game/framework/singleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "game/framework/scene_singleton.h"
#include "scene_fixture.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The instance, lock and quitting flag are per class and live for the whole test program, so
// each test has its own singleton class.
namespace sgt_test {

class Placed : public Singleton<Placed> {
    PLATFORM_COMPONENT(Placed, Singleton<Placed>)
};
class Made : public Singleton<Made> {
    PLATFORM_COMPONENT(Made, Singleton<Made>)
    int creations = 0;

  protected:
    void OnCreate() override {
        Singleton<Made>::OnCreate();
        ++creations;
    }
};
class Twin : public Singleton<Twin> {
    PLATFORM_COMPONENT(Twin, Singleton<Twin>)
};
class Quitter : public Singleton<Quitter> {
    PLATFORM_COMPONENT(Quitter, Singleton<Quitter>)
};
// Asks for itself while being created, as a manager's start-up may.
class Eager : public Singleton<Eager> {
    PLATFORM_COMPONENT(Eager, Singleton<Eager>)
    Eager* seen = nullptr;

  protected:
    void OnCreate() override {
        Singleton<Eager>::OnCreate();
        seen = Instance();
    }
};

// Unlike Pool, gives null from Instance when the scene has none, and creates nothing.
class Panel : public Velmora::SceneSingleton<Panel> {
    PLATFORM_COMPONENT(Panel, Velmora::SceneSingleton<Panel>)
};
class Pool : public Velmora::SceneSingletonGeneratable<Pool> {
    PLATFORM_COMPONENT(Pool, Velmora::SceneSingletonGeneratable<Pool>)
};

// Runs a test's hook in its creation step, to ask for a singleton before it is created itself.
class SgtCaller : public Component {
    PLATFORM_COMPONENT(SgtCaller, Component)
    static inline std::function<void()> hook;

  protected:
    void OnCreate() override {
        if (hook) hook();
    }
};

struct SingletonTest : game_test::SceneFixture {
    // Registers the classes that scenes name in JSON. Made and Eager are left out because only
    // Instance creates them.
    void SetUp() override {
        SceneFixture::SetUp();
        RegisterComponent<Placed>();
        RegisterComponent<Twin>();
        RegisterComponent<Quitter>();
        RegisterComponent<Panel>();
        RegisterComponent<Pool>();
        RegisterComponent<SgtCaller>();
    }
    void TearDown() override {
        // The hook is static and captures a test's locals by reference, so it must not outlive
        // that test.
        SgtCaller::hook = nullptr;
        SceneFixture::TearDown();
    }
    std::vector<std::string> All() { return log->Messages(); }
};

TEST_F(SingletonTest, UsesThePlacedInstanceAndLogsOnlyOnce) {
    Placed* got = nullptr;
    // Caller is listed before Ads, so the hook runs while Placed has not registered itself, and
    // Instance has to find it by searching the scene. The creation step of Placed must then not
    // take itself for a duplicate.
    SgtCaller::hook = [&] { got = Placed::Instance(); };
    Engine& e = Load(R"({"objects": [{"name": "Caller", "components": [{"component": "SgtCaller"}]},
                                     {"name": "Ads", "components": [{"component": "Placed"}]}]})");
    SceneObject* ads = e.FindByPath("/Ads");
    EXPECT_EQ(got, ads->GetComponent<Placed>());
    EXPECT_THAT(All(), ElementsAre("[Singleton] Using instance already created: Ads"));
    EXPECT_EQ(Placed::Instance(), got);
    EXPECT_EQ(log->Entries().size(), 1u) << "later calls log nothing";
    EXPECT_TRUE(e.FindByPath("/Ads")) << "its creation step did not destroy it";
}

TEST_F(SingletonTest, CreatesOneThatOutlivesSceneChangesAndAgainAfterDestruction) {
    Engine& e = Load(R"({"objects": []})");
    std::string next = Write(R"({"objects": [{"name": "Fresh"}]})", "next.json");
    EXPECT_FALSE(Made::HasInstance());
    Made* made = Made::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().Name(), "(singleton) sgt_test::Made");
    EXPECT_EQ(made->creations, 1);
    EXPECT_THAT(
        All(),
        ElementsAre("[Singleton] An instance of sgt_test::Made is needed in the scene, so "
                    "'(singleton) sgt_test::Made (SceneObject)' was created with Everkeep."));
    // The load is only requested here and happens in Step; finding Fresh proves the scene changed
    // before Made is checked.
    e.RequestSceneLoad(next);
    e.Step();
    ASSERT_TRUE(e.FindByPath("/Fresh"));
    EXPECT_TRUE(Made::HasInstance());
    EXPECT_EQ(Made::Instance(), made);
    EXPECT_EQ(log->Entries().size(), 1u);

    e.Destroy(&made->Object());
    // Already false before the next Step, so a destroyed instance stops counting at once.
    EXPECT_FALSE(Made::HasInstance());
    e.Step();
    Made* again = Made::Instance();
    ASSERT_NE(again, nullptr);
    // A new object with its own counter, hence 1 again; the log was not cleared, hence 2 creation
    // lines below.
    EXPECT_EQ(again->creations, 1);
    EXPECT_EQ(log->Count("was created with Everkeep."), 2);
}

TEST_F(SingletonTest, TwoInTheSceneReportOnceAndTheLaterOneDestroysItself) {
    Twin* got = nullptr;
    // The hook's lookup meets both A and B: it reports the error once and takes A, the first. When
    // B is created later it finds A in place, warns and destroys itself, so A stays the instance.
    SgtCaller::hook = [&] { got = Twin::Instance(); };
    Engine& e = Load(R"({"objects": [{"name": "Caller", "components": [{"component": "SgtCaller"}]},
                                     {"name": "A", "components": [{"component": "Twin"}]},
                                     {"name": "B", "components": [{"component": "Twin"}]}]})");
    EXPECT_EQ(got, e.FindByPath("/A")->GetComponent<Twin>());
    EXPECT_THAT(
        Lines(LogLevel::Error),
        ElementsAre("[Singleton] Something went really wrong - there should never be more than 1 "
                    "singleton! Reopening the scene might fix it."));
    EXPECT_THAT(
        Lines(LogLevel::Warning),
        ElementsAre("[Singleton] Another instance of sgt_test::Twin already exists. Destroying B"));
    EXPECT_EQ(e.FindByPath("/B"), nullptr);
    EXPECT_EQ(Twin::Instance(), got);
}

TEST_F(SingletonTest, ReturnsNoneOnceQuitting) {
    // Placed in the scene, so it registers itself whatever an earlier run left in the flag.
    Engine& e = Load(R"({"objects": [{"name": "Q", "components": [{"component": "Quitter"}]}]})");
    ASSERT_TRUE(Quitter::HasInstance());
    e.Quit();
    e.Step();
    // Drops earlier lines so that the warning below can only come from the Instance call.
    log->Clear();
    EXPECT_EQ(Quitter::Instance(), nullptr);
    EXPECT_TRUE(Quitter::HasInstance()) << "the object itself still exists";
    EXPECT_THAT(Lines(LogLevel::Warning),
                ElementsAre("[Singleton] Instance 'sgt_test::Quitter' already destroyed on "
                            "application quit. Won't create again - returning null."));
}

TEST_F(SingletonTest, InstanceAskedForDuringItsOwnCreationDoesNotDeadlock) {
    Load(R"({"objects": []})");
    // Instance creates Eager, whose OnCreate calls Instance again on the same thread before the
    // outer call has returned. A lock that one thread cannot take twice would hang here; the inner
    // call must also give the same object, not a second one.
    Eager* eager = Eager::Instance();
    ASSERT_NE(eager, nullptr);
    EXPECT_EQ(eager->seen, eager);
}

TEST_F(SingletonTest, ExistenceChecksLookUpOnlyWhereAllowed) {
    // Loaded without creation: nothing has registered itself yet.
    Engine& e =
        Load(R"({"objects": [{"name": "P", "components": [{"component": "Panel"}]}]})", false);
    // False although P holds a Panel: Exists does not search the scene. The Instance call finds it
    // and remembers it, after which Exists is true.
    EXPECT_FALSE(Panel::Exists());
    EXPECT_EQ(Panel::Instance(), e.FindByPath("/P")->GetComponent<Panel>());
    EXPECT_TRUE(Panel::Exists());
    e.Destroy(e.FindByPath("/P"));
    EXPECT_FALSE(Panel::Exists());
    EXPECT_EQ(Panel::Instance(), nullptr);

    EXPECT_FALSE(Pool::Exists());
    EXPECT_THAT(e.Roots(), IsEmpty()) << "Exists never creates";
    Pool* pool = Pool::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Object().Name(), "Pool");
    EXPECT_TRUE(Pool::Exists());
    EXPECT_EQ(Pool::Instance(), pool);
    e.RequestSceneLoad(Write(R"({"objects": []})", "empty.json"));
    e.Step();
    EXPECT_EQ(Pool::Instance(), pool) << "kept across scene loads";
}

TEST_F(SingletonTest, GeneratableFindsAPlacedOneAndKeepsIt) {
    Engine& e = Load(R"({"objects": [{"name": "Holder", "children": [
                         {"name": "Placed", "components": [{"component": "Pool"}]}]}]})");
    Pool* pool = Pool::Instance();
    ASSERT_NE(pool, nullptr);
    // The name Placed shows that the pool in the scene was used, as a generated one would be
    // called Pool. It survives the load below although it started as a child of Holder.
    EXPECT_EQ(pool->Object().Name(), "Placed");
    e.RequestSceneLoad(Write(R"({"objects": []})", "empty.json"));
    e.Step();
    EXPECT_EQ(Pool::Instance(), pool);
}

}  // namespace sgt_test
