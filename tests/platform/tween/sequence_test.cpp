/*
 * Plays tween sequences on a real engine in fixed frames and checks values, callbacks and log
 * messages at chosen moments. Each test takes a sequence from the fixture's Tweens, inserts tweens
 * and callbacks at start times in seconds, then steps the engine, which moves the sequence on by
 * one frame length per step. Expected values follow from frames times frame length, so changing a
 * frame length means working out the numbers again. The tests cover timing, restart, pause and
 * kill, targets that die mid-play, and rejected input.
 */
#include "platform/tween/sequence.h"

#include <cmath>

#include "platform/core/log.h"
#include "support/test_components.h"
#include "tween_fixture.h"

using namespace platform;
using namespace tween_testing;

namespace {
using SequenceTest = TweenFixture;

// Starts a one-second slide of its object on its first update.
class Starter : public Component {
    PLATFORM_COMPONENT(Starter, Component)
    std::shared_ptr<TweenSequence> made;

  protected:
    void OnUpdate() override {
        // Keeps it to one sequence per Starter; without this each update would start another slide
        // on the same object.
        if (made) return;
        made = Tweens::Of(GetEngine()).NewSequence();
        made->Insert(0, TweenLocalX(&Object(), 1, 1).SetEase(Ease::Linear));
    }
};
}  // namespace

// Frames of 0.1 s add up to a little less or more than whole seconds; the ends must still land.
TEST_F(SequenceTest, BackToBackTweensEndExactlyAtTwoSecondsAndCompleteOnce) {
    SceneObject* a = Object("A");
    SceneObject* b = Object("B");
    int completed = 0, appended = 0, atOne = 0;
    auto seq = tweens.NewSequence();
    seq->Insert(0, TweenLocalX(a, 10, 1)).Insert(1, TweenUniformScale(b, 2, 1));
    seq->InsertCallback(1, [&] { ++atOne; });
    // The appended callback sits at the current end, 2 s, and takes no time itself, so the
    // duration stays 2.
    seq->AppendCallback([&] { ++appended; }).OnComplete([&] { ++completed; });
    EXPECT_DOUBLE_EQ(seq->Duration(), 2);

    // Half of a's second: out-quad gives 1 - 0.5 * 0.5 = 0.75, and 0.75 of the way from 0 to 10 is
    // 7.5.
    Steps(5);
    EXPECT_NEAR(a->LocalPosition().x, 7.5, 1e-4) << "the default easing is out-quad";
    Steps(5);
    EXPECT_EQ(a->LocalPosition().x, 10.f);
    // At 1 s the second tween is at its very start, so b must still show its original scale
    // exactly.
    EXPECT_EQ(b->LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(atOne, 1) << "ten frames of 0.1 s reach 1 s";
    // Nineteen frames make 1.9 s, one frame short of the end, which catches a sequence that
    // completes early.
    Steps(9);
    EXPECT_EQ(completed, 0);
    EXPECT_LT(b->LocalScale().x, 2.f);

    Steps(1);
    EXPECT_EQ(a->LocalPosition().x, 10.f);
    EXPECT_EQ(b->LocalScale(), Vec3(2, 2, 1));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(appended, 1);
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_FALSE(seq->IsPlaying());

    // Stepping past the end must not fire the callbacks again, and a finished sequence no longer
    // counts as playing.
    Steps(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(SequenceTest, RestartRewindsToFirstStartValuesAndReplaysTheSameWay) {
    SceneObject* a = Object("A");
    int completed = 0;
    auto seq = tweens.NewSequence();
    // Two tweens of the same value: the second starts from 5, the first from 0.
    seq->Insert(0, TweenLocalX(a, 5, 1)).Insert(1, TweenLocalX(a, 10, 1).SetEase(Ease::Linear));
    seq->OnComplete([&] { ++completed; });
    // Plays the full 2 s, 20 frames of 0.1 s, and records x after each frame so that two runs can
    // be compared.
    auto play = [&] {
        std::vector<float> xs;
        for (int i = 0; i < 20; ++i) {
            engine.Step();
            xs.push_back(a->LocalPosition().x);
        }
        return xs;
    };
    std::vector<float> first = play();
    // Both runs rely on completion falling within the 20 frames, so the test stops here if the
    // first one did not finish.
    ASSERT_EQ(completed, 1);

    seq->Restart();
    // The second tween began at 5 and the first at 0. Putting back 5 last would leave x wrong, so
    // the first tween's start value has to be the one that remains.
    EXPECT_EQ(a->LocalPosition().x, 0.f) << "the earliest start value wins";
    EXPECT_TRUE(seq->IsPlaying());
    // The vectors are compared without a tolerance: a replay must give the same floats, frame by
    // frame.
    EXPECT_EQ(play(), first);
    EXPECT_EQ(completed, 2);
}

TEST_F(SequenceTest, RestartMidwayRewindsOnlyTheTweensThatStarted) {
    SceneObject* a = Object("A");
    SceneObject* b = Object("B");
    auto seq = tweens.NewSequence();
    seq->Insert(0, TweenLocalX(a, 10, 1)).Insert(1, TweenLocalRotation(b, 90, 1));
    Steps(5);
    // At 0.5 s the rotation, due at 1 s, has not started. The new angle belongs to whoever set it,
    // and the restart must leave it alone.
    b->SetLocalRotation(30);
    seq->Restart();
    EXPECT_EQ(a->LocalPosition().x, 0.f);
    EXPECT_EQ(b->LocalRotation(), 30.f) << "a tween that never started has nothing to put back";
    // 1.5 s after the restart the rotation is halfway: out-quad gives 0.75 of the 60 degrees from
    // 30 to 90, so 75.
    Steps(15);
    EXPECT_NEAR(b->LocalRotation(), 30 + 60 * 0.75, 1e-3) << "and starts from what it finds";
}

// The target dies from a callback between two writes of the same frame, then is freed at the
// frame's end; the sanitizer catches any later touch.
TEST_F(SequenceTest, DestroyedTargetIsNeverTouchedAgain) {
    engine.SetFixedDeltaTime(0.3);
    SceneObject* target = Object("Target");
    SceneObject* survivor = Object("Survivor");
    auto* holder = target->AddComponent<testing_support::Holder>();
    int gets = 0, sets = 0, completed = 0;
    auto seq = tweens.NewSequence();
    // The getter and setter count their calls through the comma operator and still read or write
    // the ratio, so a touch after the target's death shows up in the counts.
    seq->Insert(0, TweenLocalX(target, 10, 1))
        .Insert(0, TweenFloat(
                       holder, [&] { return ++gets, holder->ratio; },
                       [&](float v) { ++sets, holder->ratio = v; }, 1, 1))
        .Insert(0, TweenLocalX(survivor, 10, 0.8));
    // Starting at -1 makes the later comparisons fail if the callback never ran, since the
    // counters cannot go below 0.
    int setsAtDeath = -1, getsAtDeath = -1;
    // 0.5 s falls inside the second frame, from 0.3 s to 0.6 s, so the tweens have already written
    // at least once when the target dies.
    seq->InsertCallback(0.5,
                        [&] {
                            setsAtDeath = sets;
                            getsAtDeath = gets;
                            engine.Destroy(target);
                        })
        .OnComplete([&] { ++completed; });

    // At 0.9 s the survivor's 0.8 s tween is over, but the two on the dead target last until 1 s
    // and hold completion back.
    Steps(3);
    EXPECT_EQ(completed, 0) << "a dead tween still takes its time";
    Steps(7);
    EXPECT_GT(setsAtDeath, 0);
    EXPECT_EQ(sets, setsAtDeath);
    EXPECT_EQ(gets, getsAtDeath);
    EXPECT_EQ(engine.FindByPath("/Target"), nullptr);
    EXPECT_EQ(survivor->LocalPosition().x, 10.f) << "the rest of the sequence plays on";
    EXPECT_EQ(completed, 1);
}

// Frames of 0.3 s over entries a tenth of a second apart: each starts at its own moment and
// callbacks see the values of their moment.
TEST_F(SequenceTest, CoarseFramesStartEachEntryAtItsMomentInOrder) {
    engine.SetFixedDeltaTime(0.3);
    SceneObject* o = Object("O");
    std::vector<std::string> log;
    // Records x at the moment a callback runs; three decimals hide float noise in the comparison.
    auto note = [&](const char* what) {
        char text[64];
        std::snprintf(text, sizeof text, "%s x=%.3f", what, o->LocalPosition().x);
        log.push_back(text);
    };
    int completed = 0;
    auto seq = tweens.NewSequence();
    // Inserted out of time order on purpose: entries must run by start time. x goes from 0 to 1 by
    // 0.1 s, then from 1 to 3 by 0.2 s.
    seq->Insert(0.1, TweenLocalX(o, 3, 0.1).SetEase(Ease::Linear))  // starts from where A ends
        .Insert(0, TweenLocalX(o, 1, 0.1).SetEase(Ease::Linear))
        .InsertCallback(0.15, [&] { note("at 0.15"); })
        .InsertCallback(0.05, [&] { note("at 0.05"); })
        .Insert(0.45, TweenLocalRotation(o, 90, 1).SetEase(Ease::Linear))
        .OnComplete([&] { note("complete"), ++completed; });

    // This one frame covers both slides and both callbacks. At 0.05 s x is halfway to 1, so 0.5;
    // at 0.15 s it is 1 + 2 * 0.5 = 2, not the 3 reached by the frame's end.
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0.05 x=0.500", "at 0.15 x=2.000"}));
    EXPECT_EQ(o->LocalPosition().x, 3.f);
    EXPECT_EQ(o->LocalRotation(), 0.f);
    // The frame ends at 0.6 s, and the rotation began at 0.45 s, so it has turned 90 * 0.15 = 13.5
    // degrees.
    Steps(1);
    EXPECT_NEAR(o->LocalRotation(), 90 * 0.15, 1e-3) << "the remaining 0.15 s of the frame";
    // Five frames reach 1.5 s, past the rotation's end at 1.45 s.
    Steps(3);
    EXPECT_EQ(o->LocalRotation(), 90.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(log.back(), "complete x=3.000");
}

TEST_F(SequenceTest, StartValueIsReadWhenTheTweenStartsNotWhenInserted) {
    engine.SetFixedDeltaTime(0.2);
    SceneObject* o = Object("O");
    tweens.NewSequence()->Insert(0.5, TweenLocalX(o, 10, 1).SetEase(Ease::Linear));
    Steps(2);
    EXPECT_EQ(o->LocalPosition().x, 0.f) << "untouched before its start";
    // Moved at 0.4 s, before the tween starts at 0.5 s. At 1 s it is halfway from 4 to 10, so 7; a
    // start value read on insertion would give 5.
    o->SetLocalPosition({4, 0, 0});
    Steps(3);
    EXPECT_NEAR(o->LocalPosition().x, 4 + 6 * 0.5, 1e-4);
}

TEST_F(SequenceTest, DroppedSequencePlaysToItsEndAndIsThenFreed) {
    SceneObject* o = Object("O");
    int completed = 0;
    std::weak_ptr<TweenSequence> watch;
    {
        // The scope drops the test's only shared pointer, so from here the tween module must keep
        // the sequence alive until it ends.
        auto seq = tweens.NewSequence();
        seq->Insert(0, TweenLocalX(o, 10, 1)).OnComplete([&] { ++completed; });
        watch = seq;
    }
    Steps(10);
    EXPECT_EQ(o->LocalPosition().x, 10.f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(SequenceTest, PauseHoldsKillEndsForGood) {
    SceneObject* o = Object("O");
    int completed = 0;
    auto seq = tweens.NewSequence();
    seq->Insert(0, TweenLocalX(o, 10, 1).SetEase(Ease::Linear)).OnComplete([&] { ++completed; });
    Steps(3);
    seq->Pause();
    // If paused time counted, these five frames would carry x on to 8; it has to stay at 3 and
    // resume from there.
    Steps(5);
    EXPECT_NEAR(o->LocalPosition().x, 3, 1e-4);
    EXPECT_EQ(tweens.PlayingCount(), 0u);
    seq->Play();
    Steps(2);
    EXPECT_NEAR(o->LocalPosition().x, 5, 1e-4);

    // Kill leaves the value where it is: no jump to the end, no rewind, and no completion
    // callback.
    seq->Kill();
    Steps(10);
    EXPECT_NEAR(o->LocalPosition().x, 5, 1e-4);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(seq->IsPlaying());

    ScopedLogCapture logs;
    // Both calls on a killed sequence are refused with one message each and change nothing.
    seq->Restart();
    seq->Play();
    Steps(10);
    EXPECT_NEAR(o->LocalPosition().x, 5, 1e-4);
    EXPECT_EQ(logs->Count("[tween] cannot restart a killed sequence"), 1);
    EXPECT_EQ(logs->Count("[tween] cannot play a killed sequence"), 1);
}

TEST_F(SequenceTest, KillFromACallbackStopsTheRestOfItsFrame) {
    engine.SetFixedDeltaTime(0.3);
    SceneObject* o = Object("O");
    int later = 0;
    auto seq = tweens.NewSequence();
    TweenSequence* self = seq.get();
    // The two callbacks share 0.1 s and run in insertion order, so the kill comes first. The
    // zero-length tween at 0.2 s lies in the same frame and would set x to 10 if the frame played
    // on.
    seq->InsertCallback(0.1, [self] { self->Kill(); })
        .InsertCallback(0.1, [&] { ++later; })
        .Insert(0.2, TweenLocalX(o, 10, 0));
    Steps(2);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(o->LocalPosition().x, 0.f);
}

// A looping sequence restarts itself from its completion callback; the restart waits for the
// next frame, so each lap takes the full second.
TEST_F(SequenceTest, CompletionCallbackCanRestartItsOwnSequence) {
    engine.SetFixedDeltaTime(0.25);
    SceneObject* o = Object("O");
    int laps = 0;
    auto seq = tweens.NewSequence();
    TweenSequence* self = seq.get();  // a shared_ptr here would keep the sequence for ever
    seq->Insert(0, TweenLocalX(o, 10, 1)).OnComplete([&laps, self] {
        ++laps;
        self->Restart();
    });
    // A lap is four frames of 0.25 s, so laps end on frames 4, 8 and 12; after 11 frames the third
    // is still under way.
    Steps(11);
    EXPECT_EQ(laps, 2);
    EXPECT_LT(o->LocalPosition().x, 10.f);
    Steps(1);
    EXPECT_EQ(laps, 3);
    EXPECT_EQ(o->LocalPosition().x, 0.f) << "rewound by the restart";
}

// Made from a per-frame step, as a button press would: that frame's time is already spent.
TEST_F(SequenceTest, SequenceMadeDuringAFrameCountsFromTheNextFrame) {
    engine.SetFixedDeltaTime(0.25);
    SceneObject* o = Object("O");
    auto* starter = o->AddComponent<Starter>();
    // The sequence is created inside this step's update, so x must not move until the next step,
    // which gives 0.25 of the way to 1.
    Steps(1);
    ASSERT_TRUE(starter->made);
    EXPECT_EQ(o->LocalPosition().x, 0.f);
    Steps(1);
    EXPECT_NEAR(o->LocalPosition().x, 0.25, 1e-5);
}

TEST_F(SequenceTest, BadInputIsReportedAndNothingBreaks) {
    SceneObject* o = Object("O");
    auto* holder = o->AddComponent<testing_support::Holder>();
    auto getter = [holder] { return holder->ratio; };
    struct Case {
        const char* name;
        std::function<void(TweenSequence&)> act;
        std::string message;
        double duration;  // the sequence's afterwards
    };
    // A refused entry leaves the duration at 0. A bad duration counts as 0, so the entry ends at
    // its start, 1 s, and a missing target still takes up its 2 s.
    const Case cases[] = {
        {"negative start", [&](TweenSequence& s) { s.Insert(-1, TweenLocalX(o, 1, 1)); },
         "[tween] cannot insert local x of /O at -1 s: a start time must be zero or more", 0},
        {"start no number", [&](TweenSequence& s) { s.Insert(std::nan(""), TweenLocalX(o, 1, 1)); },
         "a start time must be zero or more", 0},
        {"no setter",
         [&](TweenSequence& s) { s.Insert(0, TweenFloat(holder, getter, nullptr, 1, 1)); },
         "[tween] a value of Holder on /O: no setter given", 0},
        {"end no number", [&](TweenSequence& s) { s.Insert(0, TweenLocalX(o, INFINITY, 1)); },
         "[tween] local x of /O: end value inf is not a number", 0},
        {"negative duration", [&](TweenSequence& s) { s.Insert(1, TweenLocalX(o, 1, -2)); },
         "[tween] local x of /O: duration -2 is not a length of time; using 0", 1},
        {"no target", [&](TweenSequence& s) { s.Insert(0, TweenLocalX(nullptr, 1, 2)); },
         "[tween] local x of (no object): the target is missing or destroyed", 2},
        {"empty callback", [&](TweenSequence& s) { s.InsertCallback(0, nullptr); },
         "[tween] cannot insert an empty callback at 0 s", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture logs;
        auto seq = tweens.NewSequence();
        c.act(*seq);
        EXPECT_TRUE(logs->Contains(c.message))
            << (logs->Messages().empty() ? "" : logs->Messages()[0]);
        EXPECT_DOUBLE_EQ(seq->Duration(), c.duration);
        // 2.5 s outlasts the longest case, and even a sequence left empty has to complete.
        Steps(25);
        EXPECT_TRUE(seq->IsComplete());
    }

    ScopedLogCapture logs;
    auto seq = tweens.NewSequence();
    seq->Insert(0, TweenLocalX(o, 1, 1));
    // One frame is enough to begin the sequence and close it to new entries; an accepted one would
    // have stretched the duration to 1.5 s.
    Steps(1);
    seq->Insert(0.5, TweenLocalX(o, 2, 1));
    EXPECT_TRUE(logs->Contains(
        "[tween] cannot insert local x of /O at 0.5 s: the sequence has already begun"));
    EXPECT_DOUBLE_EQ(seq->Duration(), 1);
}
