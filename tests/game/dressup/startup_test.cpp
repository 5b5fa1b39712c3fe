// Start-up: the saved outfit restored, essential and other empty slots filled from the default
// outfit, nothing written; and the reset to the default outfit.
#include <gtest/gtest.h>

#include "game/dressup/decorator_scene.h"

namespace dressup_test {
namespace {

using V = std::vector<std::string>;

// Adds a filter for the start-up log to the shared decorator fixture, so that a test can compare
// the sequence of steps without the lines that other code logs in between.
class StartupTest : public DecoratorTest {
  protected:
    // Start-up's own lines, in order.
    V StartupLines() {
        // A message counts when it begins with one of the tags. The tags include their closing
        // bracket and differ from each other, so a message matches at most one and is added once.
        V out;
        for (auto& m : log->Messages())
            for (const char* tag :
                 {"[OnAwake]", "[ResetEverything]", "[LoadEquippedItemsFromSavedData]",
                  "[LoadGameStatus]", "[LoadDone]"})
                if (m.rfind(tag, 0) == 0) out.push_back(m);
        return out;
    }
};

TEST_F(StartupTest, FirstStartPutsOnTheDefaultsEssentialFirstAndWritesNothing) {
    // P comes first in the list but serves no essential slot; Q does, so Q takes Hat first.
    SlotDecorator& d = Start(CatalogueScene(
        {{"P", {"Hat"}}, {"Q", {"Hat", "Skin"}}, {"S", {"Shoes", "Socks", "Socks_1"}}},
        {"P", "Q", "S"}, {"Skin"}, {{{"P"}}}));
    // The expected list runs in slot order, not in the order of equipping: Hat 0, Shoes 13, Skin
    // 36, Socks 52, Socks_1 192. P finds its one slot already taken by Q, so it isn't shown
    // either.
    EXPECT_EQ(Held(), (V{"Hat=Q", "Shoes=S", "Skin=Q", "Socks=S", "Socks_1=S"}));
    EXPECT_EQ(OnScreen("P"), 0);
    EXPECT_EQ(OnScreen("Q"), 1);
    EXPECT_EQ(OnScreen("S"), 1) << "one displayed instance however many slots it fills";
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(Record(), V{});
    // Fixes the order of the steps: a missing file ends the load with a failure line, and the
    // reset then runs with an empty record. Restoring comes before the two default steps, because
    // those fill just what is still empty.
    EXPECT_EQ(StartupLines(),
              (V{"[OnAwake] SlotDecorator 초기화 시작", "[OnAwake] 저장된 데이터 로드 시작",
                 "[LoadGameStatus] 저장된 데이터 로드 시도: " + SavePath(),
                 "[LoadDone] 저장된 데이터 로드 실패: File does not exists " + SavePath(),
                 "[OnAwake] ResetEverything() 호출", "[ResetEverything] 시작",
                 "[ResetEverything] 1. UnequipAllItemsWithoutSave() 호출 - 저장 데이터 보존",
                 "[ResetEverything] 2. ViewItemGroupList(0) 호출",
                 "[ResetEverything] 3. LoadEquippedItemsFromSavedData() 호출",
                 "[LoadEquippedItemsFromSavedData] 시작",
                 "[LoadEquippedItemsFromSavedData] 저장된 아이템 수: 0",
                 "[LoadEquippedItemsFromSavedData] 완료 - 총 0개 아이템 장착",
                 "[ResetEverything] 4. EquipDefaultItemsForEssentialSlots() 호출",
                 "[ResetEverything] 5. EquipDefaultItems() 호출", "[ResetEverything] 완료",
                 "[OnAwake] SlotDecorator 초기화 완료"}));
    // The camera's framing is recorded for the camera glide to return to.
    EXPECT_EQ(d.defaultCameraPos, (platform::Vec3{1, 2, -10}));
    EXPECT_FLOAT_EQ(d.defaultCameraOrthoSize, 6.5f);
}

TEST_F(StartupTest, TheSavedOutfitIsRestoredAsRecorded) {
    // Nine entries, each with its own purpose: five valid ones, two of which name Shoes, then a
    // slot in the wrong letter case, the end marker, an item that doesn't exist and an empty item
    // name.
    WriteOutfit({{"Hat", "A"},
                 {"Hat_1", "A"},
                 {"Shoes", "B"},
                 {"Shoes", "C"},
                 {"HandLeftZ_1", "G"},
                 {"handLeftZ_1", "G"},
                 {"NUM_OF", "G"},
                 {"Gloves", "Ghost"},
                 {"Eyes", ""}});
    // Read before start-up so that the file can be compared afterwards as text, bad entries
    // included.
    const std::string before = FileText();
    SlotDecorator& d = Start(CatalogueScene(
        {{"A", {"Hat", "Hair"}}, {"B", {"Shoes"}}, {"C", {"Shoes"}}, {"G", {"HandLeftZ_1"}}}, {},
        {}, {{{"A", "B", "C", "G"}}}));
    // A holds exactly what the record names; Shoes ends with C, processed later; B still shows.
    EXPECT_EQ(Held(), (V{"Hat=A", "Shoes=C", "Hat_1=A", "HandLeftZ_1=G"}));
    EXPECT_EQ(OnScreen("B"), 1);
    EXPECT_EQ(OnScreen("C"), 1);
    EXPECT_EQ(OnScreen("A"), 1);

    V warnings;
    for (auto& e : log->Entries())
        if (e.level == platform::LogLevel::Warning &&
            e.message.rfind("[LoadEquippedItemsFromSavedData]", 0) == 0)
            warnings.push_back(e.message);
    // NUM_OF parses as an enum name but is no slot position, so the loader reports it in the same
    // way as an unknown name.
    EXPECT_EQ(warnings, (V{"[LoadEquippedItemsFromSavedData] 슬롯 파싱 실패: handLeftZ_1",
                           "[LoadEquippedItemsFromSavedData] 슬롯 파싱 실패: NUM_OF",
                           "[LoadEquippedItemsFromSavedData] 아이템 찾기 실패: Ghost"}));
    // One line for each item, not for each entry: A's two slots are gathered into one. B is
    // counted with one slot although C takes that slot over afterwards.
    EXPECT_EQ(Lines("[LoadEquippedItemsFromSavedData] 아이템 '"),
              (V{"[LoadEquippedItemsFromSavedData] 아이템 'A' 장착 성공 (2개 슬롯)",
                 "[LoadEquippedItemsFromSavedData] 아이템 'B' 장착 성공 (1개 슬롯)",
                 "[LoadEquippedItemsFromSavedData] 아이템 'C' 장착 성공 (1개 슬롯)",
                 "[LoadEquippedItemsFromSavedData] 아이템 'G' 장착 성공 (1개 슬롯)"}));
    EXPECT_EQ(Lines("[LoadEquippedItemsFromSavedData] 슬롯: ").size(), 8u)
        << "the entry without an item name is skipped silently";
    EXPECT_EQ(Lines("[LoadEquippedItemsFromSavedData] 저장된 아이템 수: "),
              (V{"[LoadEquippedItemsFromSavedData] 저장된 아이템 수: 9"}));
    EXPECT_EQ(Lines("[LoadEquippedItemsFromSavedData] 완료"),
              (V{"[LoadEquippedItemsFromSavedData] 완료 - 총 4개 아이템 장착"}));
    EXPECT_EQ(Lines("[LoadDone]"), (V{"[LoadDone] 저장된 데이터 로드 성공 - 장착된 아이템 수: 9"}));
    // The record itself is untouched and nothing is written.
    EXPECT_EQ(d.savedProperties.equippedItems.size(), 9u);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(Saves(), 0);

    // B shows but holds nothing: pressing it equips it with one copy on screen, not two.
    d.ToggleItemEquippedState(T("B"));
    EXPECT_EQ(Held(), (V{"Hat=A", "Shoes=B", "Hat_1=A", "HandLeftZ_1=G"}));
    EXPECT_EQ(OnScreen("B"), 1);
    // An ordinary equip clears away the displaced item's instance, unlike the restore above, which
    // left B on screen after C took its slot.
    EXPECT_EQ(OnScreen("C"), 0);
}

TEST_F(StartupTest, DefaultsFillOnlyWhatTheRestoredOutfitLeavesEmpty) {
    WriteOutfit({{"Hair", "R"}});
    // Dflt serves the essential Skin but its Hair is taken: it holds Skin and Eyes only.
    Start(CatalogueScene(
        {{"R", {"Hair"}}, {"Dflt", {"Skin", "Hair", "Eyes"}}, {"Other", {"Hair", "Hat"}}},
        {"Dflt", "Other"}, {"Skin"}, {{{"R"}}}));
    // Hair stays with R throughout. Other also lists Hair but gets just Hat, so a default item may
    // be worn in part.
    EXPECT_EQ(Held(), (V{"Hat=Other", "Hair=R", "Skin=Dflt", "Eyes=Dflt"}));
    EXPECT_EQ(OnScreen("Dflt"), 1);
    EXPECT_EQ(OnScreen("Other"), 1);
    EXPECT_EQ(OnScreen("R"), 1);
}

TEST_F(StartupTest, WithoutPagesTheOtherStepsStillRun) {
    Start(CatalogueScene({{"Dflt", {"Skin"}}}, {"Dflt"}, {}, {}));
    // Step 2 shows the first page and is skipped when there are no pages. Skin is filled by step
    // 5, as this scene names no essential slots.
    EXPECT_EQ(Count("[ResetEverything] 2."), 0);
    EXPECT_EQ(Count("[ResetEverything] 5. EquipDefaultItems() 호출"), 1);
    EXPECT_EQ(Held(), (V{"Skin=Dflt"}));
}

TEST_F(StartupTest, ResetLeavesExactlyTheDefaultsAndSavesThemInSlotOrder) {
    WriteOutfit({{"Shoes", "B"}, {"Hat", "A"}});
    SlotDecorator& d = Start(CatalogueScene({{"A", {"Hat"}},
                                             {"B", {"Shoes"}},
                                             {"Dflt", {"Skin", "Hat", "Eyes"}},
                                             {"Dflt2", {"Eyes", "Lips"}}},
                                            {"Dflt", "Dflt2"}, {}, {{{"A", "B"}}}));
    // Dflt comes first and takes Eyes, which leaves Lips for Dflt2. Its Hat is still held by the
    // saved A.
    EXPECT_EQ(Held(), (V{"Hat=A", "Shoes=B", "Skin=Dflt", "Eyes=Dflt", "Lips=Dflt2"}));
    log->Clear();

    d.ResetToDefaultItems();
    // With the saved items gone, Dflt gets its Hat as well. Shoes stays empty, because neither
    // default item lists it.
    EXPECT_EQ(Held(), (V{"Hat=Dflt", "Skin=Dflt", "Eyes=Dflt", "Lips=Dflt2"}));
    EXPECT_EQ(Record(), (V{"Hat=Dflt", "Skin=Dflt", "Eyes=Dflt", "Lips=Dflt2"}));
    // The whole reset makes one write, not one for each item taken off or put on.
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(OnScreen("A") + OnScreen("B"), 0);
    EXPECT_EQ(OnScreen("Dflt"), 1);
    // The log was cleared after start-up, so the first and last messages belong to the reset.
    EXPECT_EQ(log->Messages().front(), "[ResetToDefaultItems] 시작");
    EXPECT_EQ(log->Messages().back(), "[ResetToDefaultItems] 완료 - 기본 아이템만 장착됨");
    EXPECT_NE(
        FileText().find(
            R"("equippedItems":[{"slotName":"Hat","itemName":"Dflt"},{"slotName":"Skin","itemName":"Dflt"},)"),
        std::string::npos);
    // The reset button calls it by name.
    EXPECT_TRUE(d.Invoke("ResetToDefaultItems"));
    // A second reset saves again although the outfit is already the default one.
    EXPECT_EQ(Saves(), 2);
}

TEST_F(StartupTest, NumOfInASlotListIsReportedAndIgnored) {
    WriteOutfit({{"Hat", "Bad"}});
    SlotDecorator& d =
        Start(CatalogueScene({{"Bad", {"Hat", "NUM_OF"}}, {"Dflt", {"NUM_OF", "Skin"}}}, {"Dflt"},
                             {"NUM_OF"}, {{{"Bad"}}}));
    // Each item keeps its valid slot; the marker costs it nothing but the marker entry itself.
    EXPECT_EQ(Held(), (V{"Hat=Bad", "Skin=Dflt"}));
    // One report for each list that contains the marker: the decorator's essential slots and the
    // slot lists of both items.
    EXPECT_EQ(Lines("[SlotDecorator]"),
              (V{"[SlotDecorator] slotsThatCantBeEmpty of SlotDecorator on object Main Camera "
                 "names NUM_OF, which is not a slot position; that entry is ignored",
                 "[SlotDecorator] neededSlots of Item on object Dflt names NUM_OF, which is not a "
                 "slot position; that entry is ignored",
                 "[SlotDecorator] neededSlots of Item on object Bad names NUM_OF, which is not a "
                 "slot position; that entry is ignored"}));
    // Off and on again, because start-up doesn't write: the second press puts Hat into the record
    // and must not add an entry for NUM_OF.
    d.ToggleItemEquippedState(T("Bad"));
    d.ToggleItemEquippedState(T("Bad"));
    EXPECT_EQ(Record(), (V{"Hat=Bad"}));
    // The essential list held nothing but the ignored marker, so no slot is essential and Bad may
    // come off.
    EXPECT_TRUE(d.CanUnequipItemWithoutReplacement(T("Bad")));
}

}  // namespace
}  // namespace dressup_test
