/*
 * Tests the life of objects and components in a running Engine: copying, activation, destruction,
 * lookups, the object tree, scene changes and quitting. Each test builds its objects in its own
 * engine, moves time forward with Step, and compares pointers or the journal, to which Probe
 * components write entries such as "k:update". The journal and the static members of Probe are
 * shared by all engines in the process. Tests therefore clear the journal just before the action
 * they measure.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/storage/prefs.h"
#include "support/test_components.h"

using namespace platform;
using namespace testing_support;

namespace {

struct SceneTest : ::testing::Test {
    void SetUp() override {
        RegisterTestComponents();
        // Entries left by an earlier test would otherwise show up in the exact comparisons.
        Journal().clear();
    }
    EngineConfig Config() {
        EngineConfig c;
        c.fixedDeltaTime = 0.1;
        return c;
    }
};

// The tag has to be set before AddComponent, because on an active object the create and enable
// entries are written during that call. It is put back afterwards so that a Probe added directly
// gets the default tag again.
Probe* AddProbe(SceneObject* o, const std::string& tag) {
    Probe::nextTag = tag;
    auto* p = o->AddComponent<Probe>();
    Probe::nextTag = "probe";
    return p;
}

}  // namespace

TEST_F(SceneTest, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
    Engine e(Config());
    SceneObject* outside = e.CreateObject("Outside");
    Probe* outsideProbe = outside->AddComponent<Probe>();

    // Template tree: Button(Holder) -> Icon(Probe), switched off as pooled templates are.
    SceneObject* tpl = e.CreateTemplate("Button");
    tpl->SetActive(false);
    auto* holder = tpl->AddComponent<Holder>();
    SceneObject* icon = e.CreateTemplate("Icon");
    // Hangs the second template under the first, which makes it part of the tree that Instantiate
    // copies.
    icon->SetParent(tpl);
    Probe* iconProbe = icon->AddComponent<Probe>();
    holder->target = Ref<SceneObject>(tpl);  // a button that passes its own object
    holder->probe = Ref<Probe>(iconProbe);
    // One reference into the copied tree, one out of it and one unset: the three cases a copy has
    // to tell apart.
    holder->probes = {Ref<Probe>(iconProbe), Ref<Probe>(outsideProbe), {}};
    holder->count = 7;
    holder->scratch = 5;  // not serialized: not copied

    SceneObject* copy = e.Instantiate(*tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_FALSE(copy->ActiveSelf()) << "a copy keeps the source's active flag";
    auto* h = copy->GetComponent<Holder>();
    // The copy must have a Holder of its own; otherwise the comparisons below would just look at
    // the source again.
    ASSERT_NE(h, holder);
    SceneObject* copiedIcon = copy->FindChild("Icon");
    ASSERT_NE(copiedIcon, nullptr);
    // A reference to the root of the copied tree follows the copy as well, not just references to
    // its children.
    EXPECT_EQ(h->target.Get(), copy);
    EXPECT_EQ(h->probe.Get(), copiedIcon->GetComponent<Probe>());
    ASSERT_EQ(h->probes.size(), 3u);
    EXPECT_EQ(h->probes[0].Get(), copiedIcon->GetComponent<Probe>());
    EXPECT_EQ(h->probes[1].Get(), outsideProbe) << "a reference outside the copied tree is kept";
    EXPECT_FALSE(h->probes[2]);
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->scratch, 0);
    // The source is untouched.
    EXPECT_EQ(holder->target.Get(), tpl);
    // Remapping must write to the copy's fields and leave the template's own references alone, or
    // the next copy would point into this one.
    EXPECT_EQ(holder->probe.Get(), iconProbe);

    // Copying under a parent, and copying a live object.
    SceneObject* parent = e.CreateObject("Parent");
    SceneObject* second = e.Instantiate(*copy, parent);
    EXPECT_EQ(second->Parent(), parent);
    // The target now names the second copy and no longer the first, so remapping goes by the tree
    // being copied, whether that is a template or a live object.
    EXPECT_EQ(second->GetComponent<Holder>()->target.Get(), second);
}

TEST_F(SceneTest, CreationStepsRunForActiveCopiesOnlyAndTemplatesNeverRun) {
    Engine e(Config());
    SceneObject* tpl = e.CreateTemplate("T");
    AddProbe(tpl, "t");
    e.Step();
    EXPECT_TRUE(Journal().empty()) << "a stored template is never created nor updated";
    EXPECT_EQ(e.FindComponent<Probe>(), nullptr);
    EXPECT_EQ(e.FindObject("T"), nullptr);

    SceneObject* copy = e.Instantiate(*tpl);
    // Create and enable run inside Instantiate, while start waits for the next Step.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t:create", "t:enable"}));
    Journal().clear();
    e.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t:start", "t:update", "t:late"}));
    // The template holds a Probe too, but the search by kind passes over it and finds the copy.
    EXPECT_EQ(e.FindComponent<Probe>(), copy->GetComponent<Probe>());

    // An inactive copy is created when it is first switched on.
    tpl->SetActive(false);
    Journal().clear();
    SceneObject* off = e.Instantiate(*tpl);
    EXPECT_TRUE(Journal().empty());
    off->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"t:create", "t:enable"}));
}

TEST_F(SceneTest, LifecycleFollowsActivationAndEnabling) {
    Engine e(Config());
    SceneObject* root = e.CreateObject("Root");
    SceneObject* kid = e.CreateObject("Kid", root);
    Probe* p = AddProbe(kid, "k");
    // Gets the start entry out of the way, so that the lists below hold just the effects of
    // switching.
    e.Step();
    Journal().clear();

    root->SetActive(false);
    // Switching off the parent changes whether the child is active in the tree but not the child's
    // own flag, which is how it comes back on with the parent.
    EXPECT_FALSE(kid->ActiveInHierarchy());
    EXPECT_TRUE(kid->ActiveSelf());
    e.Step();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"k:disable"}))
        << "no per-frame step while switched off";
    Journal().clear();
    root->SetActive(true);
    p->SetEnabled(false);
    p->SetEnabled(true);
    // The first enable comes from the parent and the next two entries from the component's own
    // switch. Neither create nor start is repeated.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"k:enable", "k:disable", "k:enable"}));

    // A component added while the game runs is created at once; started before its first step.
    Journal().clear();
    AddProbe(root, "late");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"late:create", "late:enable"}));
    Journal().clear();
    e.Step();
    // The new component starts first, then all updates run, then all late steps. Within each round
    // k precedes late, although late sits on the parent: k was added earlier.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"late:start", "k:update", "late:update",
                                                   "k:late", "late:late"}));
}

TEST_F(SceneTest, DestroyedObjectReadsAsNoneAtOnceAndIsFreedAtFrameEnd) {
    Engine e(Config());
    SceneObject* root = e.CreateObject("Root");
    SceneObject* kid = e.CreateObject("Kid", root);
    Probe* p = AddProbe(kid, "k");
    Ref<SceneObject> rootRef(root), kidRef(kid);
    Ref<Probe> probeRef(p);
    // The counter is shared, so the test compares it with this starting value and not with a fixed
    // number.
    int aliveBefore = Probe::alive;
    e.Step();
    Journal().clear();

    e.Destroy(root);
    // Destroying the root also unsets references to the child and to the child's component, at
    // once and without waiting for a Step.
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(e.FindObject("Kid"), nullptr);
    EXPECT_EQ(e.FindComponent<Probe>(), nullptr);
    EXPECT_TRUE(e.Roots().empty());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"k:disable", "k:destroy"}));
    // Still in memory until the frame ends, so code running on it can finish.
    EXPECT_EQ(Probe::alive, aliveBefore);
    // Reading through the raw pointer is allowed up to the end of the frame. After the Step below
    // it must not be used.
    EXPECT_EQ(p->tag, "k");
    e.Destroy(root);  // twice is harmless
    e.Step();
    EXPECT_EQ(Probe::alive, aliveBefore - 1);
}

TEST(RefDeathTest, FollowingADestroyedOrUnsetTargetStopsWithAMessage) {
    // This style runs the test program afresh for each death check instead of continuing from a
    // bare fork, which matters when a process may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine e;
    SceneObject* o = e.CreateObject("Gone");
    Ref<SceneObject> gone(o), unset;
    e.Destroy(o);
    const char* why = "a reference to a destroyed or unset object was followed";
    // Both ways of following a reference, * and ->, are checked on a destroyed target, and * on
    // one that was never set.
    EXPECT_DEATH((void)(*gone).Name(), why);
    EXPECT_DEATH((void)gone->Name(), why);
    EXPECT_DEATH((void)(*unset).Name(), why);
}

namespace {
// Destroys its own object in the middle of its step and keeps using itself.
class SelfDestroyer : public Component {
    PLATFORM_COMPONENT(SelfDestroyer, Component)
    std::string after;

  protected:
    void OnUpdate() override {
        // From here on the method relies on its object staying in memory until the frame ends.
        GetEngine().Destroy(&Object());
        after = Object().Name() + " still readable";
        // The children went with their parent, so each is destroyed a second time here. Walking
        // the list is valid only as long as Destroy does not change it during the loop.
        for (SceneObject* c : Object().Children()) GetEngine().Destroy(c);
    }
};
}  // namespace

TEST_F(SceneTest, CodeRunningOnADestroyedObjectFinishesSafely) {
    Engine e(Config());
    SceneObject* o = e.CreateObject("Doomed");
    e.CreateObject("A", o);
    e.CreateObject("B", o);
    auto* s = o->AddComponent<SelfDestroyer>();
    AddProbe(e.CreateObject("Other"), "other");
    e.Step();  // start
    e.Step();  // the destroying step
    e.Step();
    (void)s;
    // Doomed and its two children are gone, while an object that had no part in it stays.
    EXPECT_EQ(e.Roots().size(), 1u);
    EXPECT_EQ(e.Roots()[0]->Name(), "Other");
}

TEST_F(SceneTest, LookupsByKindNameAndTree) {
    Engine e(Config());
    SceneObject* a = e.CreateObject("A");
    SceneObject* b = e.CreateObject("B", a);
    SceneObject* c = e.CreateObject("C", a);
    SceneObject* d = e.CreateObject("D", c);
    Probe* pa = AddProbe(a, "a");
    Probe* pb = AddProbe(b, "b");
    Probe* pd = AddProbe(d, "d");
    Probe* pd2 = AddProbe(d, "d2");
    // The tree is A with children B and C, and D under C. Switching off C takes both probes on D
    // out of the active search, and disabling pb takes out the one on B.
    c->SetActive(false);
    pb->SetEnabled(false);

    EXPECT_EQ(e.FindComponents<Probe>(), (std::vector<Probe*>{pa}))
        << "disabled and switched-off ones are skipped";
    EXPECT_EQ(e.FindObject("D"), nullptr);
    EXPECT_EQ(e.FindObject("B"), b);
    // A path finds D although its parent is switched off, unlike the search by name above.
    EXPECT_EQ(e.FindByPath("/A/C/D"), d);
    EXPECT_EQ(e.FindByPath("/A/X"), nullptr);
    EXPECT_EQ(d->GetComponents<Probe>(), (std::vector<Probe*>{pd, pd2}));

    EXPECT_EQ(c->GetComponentInTree<Probe>(false), nullptr);
    // With true, switched-off objects are searched as well.
    EXPECT_EQ(c->GetComponentInTree<Probe>(true), pd);
    EXPECT_EQ(a->GetComponentInTree<Probe>(false), pa) << "the object itself first";
    std::vector<Probe*> all;
    a->GetComponentsInTree<Probe>(true, all);
    // pb is in the list although it is disabled, since true was passed here too.
    EXPECT_EQ(all, (std::vector<Probe*>{pa, pb, pd, pd2})) << "depth first, children in order";
}

TEST_F(SceneTest, ReparentingKeepsLocalTransformAndOrdersChildren) {
    Engine e(Config());
    SceneObject* p1 = e.CreateObject("P1");
    SceneObject* p2 = e.CreateObject("P2");
    p2->SetLocalPosition({10, 0, 0});
    p2->SetLocalRotation(90);
    p2->SetLocalScale({2, 2, 1});
    SceneObject* k = e.CreateObject("K", p1);
    k->SetLocalPosition({1, 0, 0});
    k->SetParent(p2);
    EXPECT_EQ(k->LocalPosition(), (Vec3{1, 0, 0}));
    // The local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by the
    // parent's (10, 0) to (10, 2).
    Vec3 w = k->WorldPosition();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4) << "rotated 90 degrees and scaled by 2";

    SceneObject* k2 = e.CreateObject("K2", p2);
    EXPECT_EQ(k->SiblingIndex(), 0);
    k->SetAsLastSibling();
    EXPECT_EQ(p2->Children(), (std::vector<SceneObject*>{k2, k}));
    k2->SetParent(k2);  // refused: not under itself
    p2->SetParent(k);   // refused: not under its own child
    // Had the second call been accepted, p2 and k would each be the other's parent, and a walk up
    // the tree would never end.
    EXPECT_EQ(p2->Parent(), nullptr);
}

// Positions are local to the parent in z as well: a child's world z adds its parents'.
TEST_F(SceneTest, AChildsWorldZAddsItsParentsZ) {
    Engine e(Config());
    SceneObject* a = e.CreateObject("A");
    SceneObject* b = e.CreateObject("B", a);
    SceneObject* c = e.CreateObject("C", b);
    a->SetLocalPosition({0, 0, -10});
    b->SetLocalPosition({1, 0, 2});
    c->SetLocalPosition({0, 1, 0.5f});
    // -10 + 2 + 0.5 = -7.5.
    EXPECT_FLOAT_EQ(c->WorldPosition().z, -7.5f);
    c->SetWorldPosition({1, 1, -5});
    // Setting a world position works backwards through the parents: their z adds up to -10 + 2 =
    // -8, and -5 - (-8) = 3.
    EXPECT_FLOAT_EQ(c->LocalPosition().z, 3);
    EXPECT_EQ(c->WorldPosition(), (Vec3{1, 1, -5}));
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveASceneChange) {
    char dir[] = "/tmp/scene_load_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/next.json";
    FILE* f = fopen(file.c_str(), "w");
    fputs(
        R"({"objects": [{"name": "Fresh", "components": [{"component": "Probe", "fields": {"tag": "fresh"}}]}]})",
        f);
    fclose(f);

    Engine e(Config());
    SceneObject* keep = e.CreateObject("Keeper");
    AddProbe(keep, "keep");
    e.KeepAcrossLoads(keep);
    AddProbe(e.CreateObject("Gone"), "gone");
    e.RequestSceneLoad(file);
    // Cleared after the request and before the Step, because the request does not change the scene
    // by itself; the change happens in the frame.
    Journal().clear();
    e.Step();
    auto names = [&] {
        std::vector<std::string> n;
        for (auto* r : e.Roots()) n.push_back(r->Name());
        return n;
    };
    // The kept object comes before those from the new file.
    EXPECT_EQ(names(), (std::vector<std::string>{"Keeper", "Fresh"}));
    // Searched for instead of comparing the whole list, as other probes may write entries in the
    // same frame.
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "gone:destroy"), Journal().end());

    // A broken next scene leaves the current one.
    f = fopen(file.c_str(), "w");
    fputs("{ broken", f);
    fclose(f);
    // Must be in place before the Step, since that is when the broken file is read and the error
    // logged.
    ScopedLogCapture log;
    e.RequestSceneLoad(file);
    e.Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"Keeper", "Fresh"}));
    EXPECT_TRUE(log->Contains("not valid JSON"));
    std::filesystem::remove_all(dir);
}

TEST_F(SceneTest, QuitFinishesTheFrameNotifiesEveryComponentAndFlushes) {
    char dir[] = "/tmp/scene_quit_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    EngineConfig c = Config();
    c.dataDir = dir;
    {
        // The inner block destroys the engine before the preferences are read back below.
        Engine e(c);
        AddProbe(e.CreateObject("On"), "on");
        SceneObject* off = e.CreateObject("Off");
        AddProbe(off, "off");
        // Switched off only after its probe was created, which is why the probe still hears the
        // quit.
        off->SetActive(false);
        e.Step();
        e.Prefs().SetInt("k", 3);
        Journal().clear();
        e.Quit();
        // Quit is a request: this Step still runs the update and late steps, then sends the quit
        // notice.
        e.Step();
        EXPECT_TRUE(e.Finished());
        EXPECT_EQ(Journal(),
                  (std::vector<std::string>{"on:update", "on:late", "on:quit", "off:quit"}))
            << "a created component hears it even while switched off";
        e.Step();  // a finished engine runs no further frame
        EXPECT_EQ(Journal().size(), 4u);
    }
    // A separate store sees just what reached the disk. The test never saves explicitly, so
    // finding the 3 shows that quitting wrote it.
    PrefStore reread(std::string(dir) + "/prefs.json");
    reread.Load();
    EXPECT_EQ(reread.GetInt("k"), 3);
    std::filesystem::remove_all(dir);
}

namespace {
// Moves its own object to the root when created, as objects kept across loads do.
class Escaper : public Component {
    PLATFORM_COMPONENT(Escaper, Component)

  protected:
    // Takes the object out of its parent's child list while the parent may still be going through
    // that list.
    void OnCreate() override { GetEngine().KeepAcrossLoads(&Object()); }
};
}  // namespace

TEST_F(SceneTest, AChildThatMovesAwayDuringCreationDoesNotSkipItsSiblings) {
    Engine e(Config());
    SceneObject* parent = e.CreateObject("Parent");
    // Switched off first, so that adding the components creates nothing yet and both children are
    // created together by the switch below.
    parent->SetActive(false);
    e.CreateObject("First", parent)->AddComponent<Escaper>();
    AddProbe(e.CreateObject("Second", parent), "second");
    // When First leaves, Second moves from index 1 to index 0. A walk that simply went on to index
    // 1 would miss it.
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"second:create", "second:enable"}));
    // Parent and First, which is now a root of its own.
    EXPECT_EQ(e.Roots().size(), 2u);
}
