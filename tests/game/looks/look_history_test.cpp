// Undo and redo walk the steps back and forth, keep the newest 50, and forget the undone
// steps once a new one is made.
#include "game/looks/look_history.h"

#include <gtest/gtest.h>

#include "game/looks/look_changes.h"
#include "game/looks/random_look.h"
#include "looks_fixtures.h"

namespace {

using namespace Quarn::Looks;
using looks_test::Shipped;

// N random steps, each recorded as the player's change; then undo all, redo all, each undo
// and redo replayed through the plan onto the model as the decorator will.
TEST(LookHistory, UndoAllThenRedoAllEndsWhereItStarted) {
    const LookCatalogue& cat = Shipped();
    for (int n : {1, 7, 50}) {
        SCOPED_TRACE(n);
        LookRng rng(n);
        LookHistory history;
        Look start = RandomLook(cat, {}, rng), now = start;
        std::vector<Look> seen = {start};
        for (int i = 0; i < n; ++i) {
            Look next = RandomLook(cat, {}, rng, &now);
            history.Record(now, next);
            now = next;
            seen.push_back(now);
        }
        OutfitModel model(cat, now);
        for (int i = n; i > 0; --i) {
            auto target = history.Undo();
            ASSERT_TRUE(target);
            model.Apply(PlanChanges(cat, model.Current(), *target));
            ASSERT_EQ(model.Current(), seen[i - 1]);
        }
        EXPECT_FALSE(history.Undo());
        EXPECT_EQ(model.Current(), start);
        for (int i = 1; i <= n; ++i) {
            auto target = history.Redo();
            ASSERT_TRUE(target);
            model.Apply(PlanChanges(cat, model.Current(), *target));
            ASSERT_EQ(model.Current(), seen[i]);
        }
        EXPECT_FALSE(history.Redo());
        EXPECT_EQ(model.Current(), now);
    }
}

Look L(std::string item) {
    return Look{{std::move(item)}, {}};
}

TEST(LookHistory, KeepsTheNewestStepsAndDropsTheRedoTail) {
    LookHistory history;  // 50 steps
    for (int i = 0; i < 60; ++i) history.Record(L(std::to_string(i)), L(std::to_string(i + 1)));
    EXPECT_EQ(history.Steps(), 50u);
    int undone = 0;
    std::optional<Look> last;
    while (auto l = history.Undo()) last = l, ++undone;
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(*last, L("10"));  // the ten oldest steps are gone

    // Two redos, then a new step: the other 48 undone steps are gone for good.
    history.Redo();
    history.Redo();
    history.Record(L("12"), L("x"));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(*history.Undo(), L("12"));
    EXPECT_EQ(*history.Undo(), L("11"));
    EXPECT_EQ(*history.Undo(), L("10"));
    EXPECT_FALSE(history.CanUndo());

    // A step that changes nothing (a reset of the default outfit) is no step.
    LookHistory quiet;
    quiet.Record(L("a"), L("a"));
    EXPECT_FALSE(quiet.CanUndo());
}

}  // namespace
