// The controller over a small scene of its own: a look applied over an outfit the start-up
// left with an item holding only some of its slots.
#include <gtest/gtest.h>

#include "game/dressup/decorator_scene.h"
#include "game/looks/look.h"

namespace dressup_test {
namespace {

using LookControllerTest = DecoratorTest;

// The saved tee takes the shirt slot from the default suit, which the start-up then gives only
// the pants slot. A look of another tee alone must not leave the suit on: it needs the shirt
// slot the new tee takes, yet it holds only the pants.
TEST_F(LookControllerTest, AnItemHoldingOnlySomeOfItsSlotsGoesWhenTheLookLeavesItOff) {
    WriteOutfit({{"Shirt", "Tee"}});
    Start(CatalogueScene({{"Suit", {"Shirt", "Pants"}}, {"Tee", {"Shirt"}}, {"Tee2", {"Shirt"}}},
                         {"Suit"}, {}, {{{"Suit", "Tee", "Tee2"}}}));
    ASSERT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee", "Pants=Suit"}));
    Quarn::Looks::Look target;
    target.items = {"Tee2"};
    EXPECT_TRUE(D().GetLooks().Apply(target));
    EXPECT_EQ(Held(), (std::vector<std::string>{"Shirt=Tee2"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"Shirt=Tee2"}));
}

}  // namespace
}  // namespace dressup_test
