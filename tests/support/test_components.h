/*
 * Gives tests two components whose behaviour shows from outside. A probe turns the engine's calls
 * into text in a journal that probes share, so the order of calls between objects can be compared.
 * A holder lists its members by name in a field table and leaves marks when its methods run. The
 * journal, the live count and the next tag are process-wide and nothing here resets them, so a
 * test must clear or allow for what earlier ones left.
 */
#pragma once
// Small component kinds for the engine's own tests: a probe that records its lifecycle calls,
// and a holder with one field of every supported kind.
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace testing_support {
enum class Fruit : int32_t { Apple, Pear, Plum };
}  // namespace testing_support

// A specialisation must be declared in a namespace that encloses the template, so the support
// namespace is closed before it and opened again after.
template <>
struct platform::EnumNames<testing_support::Fruit> {
    static const std::vector<std::pair<std::string_view, testing_support::Fruit>>& Entries() {
        using testing_support::Fruit;
        static const std::vector<std::pair<std::string_view, Fruit>> e = {
            {"Apple", Fruit::Apple}, {"Pear", Fruit::Pear}, {"Plum", Fruit::Plum}};
        return e;
    }
};

namespace testing_support {

using namespace platform;

// Every lifecycle call appends "<tag>:<call>" to one shared journal.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public Component {
    PLATFORM_COMPONENT(Probe, Component)
    static void Describe(FieldTable<Probe>& t) { t.Field("tag", &Probe::tag); }
    std::string tag = "probe";
    int updates = 0;
    // Follows construction and destruction, not OnDestroy, so a test can tell a probe that was
    // told of its end from one that was really freed.
    static inline int alive = 0;
    // The tag a new probe takes, so that its creation step is journalled under it.
    static inline std::string nextTag = "probe";
    Probe() : tag(nextTag) { ++alive; }
    ~Probe() override { --alive; }

  protected:
    // Reads the tag at the moment of the call: a probe retagged from "a" to "b" after its start
    // leaves "a:start" and then "b:update".
    void Note(const char* what) { Journal().push_back(tag + ":" + what); }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override {
        ++updates;
        Note("update");
    }
    void OnLateUpdate() override { Note("late"); }
    void OnDestroy() override { Note("destroy"); }
    void OnQuit() override { Note("quit"); }
};

class Holder : public Component {
    PLATFORM_COMPONENT(Holder, Component)
    static void Describe(FieldTable<Holder>& t) {
        t.Field("count", &Holder::count);
        t.Field("ratio", &Holder::ratio);
        t.Field("precise", &Holder::precise);
        t.Field("label", &Holder::label);
        t.Field("flag", &Holder::flag);
        t.Field("fruit", &Holder::fruit);
        t.Field("tint", &Holder::tint);
        t.Field("offset", &Holder::offset);
        t.Field("target", &Holder::target);
        t.Field("probe", &Holder::probe);
        t.Field("probes", &Holder::probes);
        t.Field("numbers", &Holder::numbers);
        t.Field("big", &Holder::big);
        // The member is private, yet Describe may name it because it is a static member of the
        // same class; Secret() lets a test read the result.
        t.PrivateField("secret", &Holder::secret);
        t.Field("scratch", &Holder::scratch).NotSerialized();
        t.Method("Press", &Holder::Press);
        t.Method("PressWith", &Holder::PressWith);
    }
    int32_t count = 0;
    float ratio = 0;
    double precise = 0;
    std::string label;
    bool flag = false;
    Fruit fruit = Fruit::Apple;
    Color tint;
    Vec3 offset;
    Ref<SceneObject> target;
    Ref<Probe> probe;
    std::vector<Ref<Probe>> probes;
    std::vector<int32_t> numbers;
    int64_t big = 0;
    int32_t scratch = 0;
    int presses = 0;
    // Not owned: it may be compared after a PressWith, but followed only while that object lives.
    SceneObject* lastArgument = nullptr;
    int32_t Secret() const { return secret; }

    void Press() { ++presses; }
    void PressWith(SceneObject* o) {
        ++presses;
        lastArgument = o;
    }

  private:
    int32_t secret = 0;
};

inline void RegisterTestComponents() {
    RegisterComponent<Probe>();
    RegisterComponent<Holder>();
}

}  // namespace testing_support
