// The outfit on its own: templates made in code, a plain component as its host and a store that
// records each write in memory, so no panel, ad or file takes part.
#include "game/dressup/outfit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "support/bound_engine.h"
#include "support/test_components.h"

namespace {

using namespace Quarn::SlotDecorator;
using platform::Engine;
using V = std::vector<std::string>;

V Entries(const SavedProperties& record) {
    V out;
    for (const EquippedSlotData& e : record.equippedItems)
        out.push_back(e.slotName.value_or("-") + "=" + e.itemName.value_or("-"));
    return out;
}

// Keeps the record and, for every write, the slot list as it was written.
struct RecordingStore final : RecordStore {
    SavedProperties record;
    std::vector<V> writes;
    SavedProperties& Record() override { return record; }
    void SaveGameStatus() override { writes.push_back(Entries(record)); }
};

class OutfitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::RegisterGameComponents();
        platform::RegisterComponent<testing_support::Probe>();
        engine = std::make_unique<Engine>();
        host = engine->CreateObject("Closet")->AddComponent<testing_support::Probe>();
        outfit = std::make_unique<Outfit>(*host, store);
        outfit->onEquipStateChanged = [this] { ++redraws; };
    }

    Item* Template(const std::string& name, std::vector<Slot> slots) {
        Item* item = engine->CreateTemplate(name)->AddComponent<Item>();
        item->neededSlots = std::move(slots);
        return item;
    }
    V Held() const {
        V out;
        for (auto& [slot, name] : outfit->GetAllEquippedItems())
            out.push_back(std::string(SlotName(slot)) + "=" + name);
        return out;
    }
    int OnScreen(const std::string& name) const {
        int n = 0;
        for (platform::SceneObject* o : engine->Roots()) n += o->Name() == name;
        return n;
    }

    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    testing_support::Probe* host = nullptr;
    RecordingStore store;
    std::unique_ptr<Outfit> outfit;
    int redraws = 0;
};

TEST_F(OutfitTest, AnEquipTakesOffTheWholeHolderAndWritesTheRecordThroughItsStore) {
    Item* a = Template("A", {Slot::Hat, Slot::Hair});
    Item* b = Template("B", {Slot::Hair, Slot::Hat_1});
    outfit->EquipItemTemplate(a, true);
    EXPECT_EQ(store.writes, (std::vector<V>{{"Hat=A", "Hair=A"}}));

    store.writes.clear();
    outfit->EquipItemTemplate(b, true);
    // One write for the displaced holder (all of its slots gone), one for the equip.
    EXPECT_EQ(store.writes, (std::vector<V>{{}, {"Hair=B", "Hat_1=B"}}));
    EXPECT_EQ(Held(), (V{"Hair=B", "Hat_1=B"}));
    EXPECT_EQ(OnScreen("A"), 0);
    EXPECT_EQ(OnScreen("B"), 1);

    // Without saving, neither the record nor the store hears of it.
    store.writes.clear();
    outfit->UnequipAllItems(false);
    EXPECT_EQ(store.writes, std::vector<V>{});
    EXPECT_EQ(Entries(store.record), (V{"Hair=B", "Hat_1=B"}));
    EXPECT_EQ(Held(), V{});
}

TEST_F(OutfitTest, TakingOffAnEssentialItemBringsTheDefaultBackOutsideTheRecord) {
    Item* skinDefault = Template("Pale", {Slot::Skin});
    Item* tan = Template("Tan", {Slot::Skin});
    outfit->slotsThatCantBeEmpty = {Slot::Skin};
    outfit->itemsEquippedByDefault = {skinDefault};
    outfit->EquipDefaultItems(true);
    EXPECT_EQ(Held(), V{"Skin=Pale"});
    EXPECT_EQ(store.writes, std::vector<V>{});  // the default outfit alone is never written

    outfit->ToggleItemEquippedState(tan);
    EXPECT_EQ(Held(), V{"Skin=Tan"});
    redraws = 0;
    outfit->ToggleItemEquippedState(tan);
    EXPECT_EQ(Held(), V{"Skin=Pale"});
    EXPECT_EQ(OnScreen("Tan"), 0);
    EXPECT_EQ(OnScreen("Pale"), 1);
    EXPECT_EQ(Entries(store.record), V{});
    EXPECT_GE(redraws, 1);  // whoever shows the outfit hears of the change
    EXPECT_FALSE(outfit->CanUnequipItemWithoutReplacement(tan));
}

TEST_F(OutfitTest, TheRecordIsPutOnAsItIsWithoutDisplacingOrWriting) {
    Item* a = Template("A", {Slot::Hat, Slot::Hair, Slot::Shoes});
    outfit->itemsEquippedByDefault = {a};
    store.record.equippedItems = {{"Hat", "A"}, {"Nope", "A"}, {"Hair", "A"}, {"Hat_1", "Gone"}};
    outfit->LoadEquippedItemsFromSavedData();
    // Only the slots the record names: Shoes stays empty.
    EXPECT_EQ(Held(), (V{"Hat=A", "Hair=A"}));
    EXPECT_EQ(OnScreen("A"), 1);
    EXPECT_EQ(store.writes, std::vector<V>{});
    const V warnings = [&] {
        V out;
        for (auto& e : log->Entries())
            if (e.level == platform::LogLevel::Warning) out.push_back(e.message);
        return out;
    }();
    EXPECT_EQ(warnings, (V{"[LoadEquippedItemsFromSavedData] 슬롯 파싱 실패: Nope",
                           "[FindItemByName] 'Gone' 못 찾음 (모든 ItemGroup 검색 완료)",
                           "[LoadEquippedItemsFromSavedData] 아이템 찾기 실패: Gone"}));
}

}  // namespace
