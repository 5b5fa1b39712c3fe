// The equip engine: at most one item per slot, displaced items removed whole, essential slots
// refilled, the record mirrored and the file written exactly where the operations say.
#include <gtest/gtest.h>

#include "game/dressup/decorator_scene.h"
#include "platform/ui/ui.h"
#include "platform/ui/visual.h"

namespace dressup_test {
namespace {

using V = std::vector<std::string>;

// A needs Hat+Hair, B Hair+Hat_1, C Shoes, D (the default) and E Skin (essential), Three three
// socks, Empty nothing.
class EquipTest : public DecoratorTest {
  protected:
    SlotDecorator& StartCatalogue() {
        // D is a default and is not on the page, which has a single group with the other six.
        // Because D fills Skin at startup, tests begin with Skin=D held and an empty record.
        return Start(CatalogueScene({{"A", {"Hat", "Hair"}},
                                     {"B", {"Hair", "Hat_1"}},
                                     {"C", {"Shoes"}},
                                     {"D", {"Skin"}},
                                     {"E", {"Skin"}},
                                     {"Three", {"Socks", "Socks_1", "Socks_2"}},
                                     {"Empty", {}}},
                                    {"D"}, {"Skin"}, {{{"A", "B", "C", "E", "Three", "Empty"}}}));
    }
    // The game's own lines (validation lines carry no tag).
    V Tagged() {
        V out;
        for (auto& m : log->Messages())
            if (m.rfind("[", 0) == 0) out.push_back(m);
        return out;
    }
    // The lines logged by one save. The count is the number of record entries, not of filled
    // slots: with A equipped over the startup default it would be 2, although three slots are
    // held.
    V SaveLines(int count) {
        return {"[SaveGameStatus] 게임 데이터 저장: " + SavePath(),
                "[SaveGameStatus] 장착된 아이템 수: " + std::to_string(count),
                "[SaveComplete] 저장 성공 - 장착된 아이템 수: " + std::to_string(count)};
    }
};

// Joins expected log pieces in order, so a test can mix single lines with whole SaveLines blocks.
V Concat(std::initializer_list<V> parts) {
    V out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(EquipTest, EquippingDisplacesWholeItemsAndSavesPerChange) {
    SlotDecorator& d = StartCatalogue();
    EXPECT_EQ(Held(), (V{"Skin=D"}));
    log->Clear();

    d.ToggleItemEquippedState(T("A"));
    EXPECT_EQ(Held(), (V{"Hat=A", "Hair=A", "Skin=D"}));
    // Skin=D is in the table but not in the record, because a default put on at startup is not
    // recorded.
    EXPECT_EQ(Record(), (V{"Hat=A", "Hair=A"}));
    EXPECT_EQ(OnScreen("A"), 1);
    log->Clear();

    d.ToggleItemEquippedState(T("B"));
    // B needs Hair, which A holds, so A is taken off whole: its two slots are cleared, including
    // Hat, which B does not need, and a save with 0 entries follows. Then B's own two slots are
    // cleared and filled, and a second save has 2 entries. One toggle therefore writes the file
    // twice.
    EXPECT_EQ(Tagged(), Concat({{"[RemoveEquippedItemForSlots] 2개 슬롯의 장착 아이템 제거"},
                                SaveLines(0),
                                {"[RemoveEquippedItemForSlots] 2개 슬롯의 장착 아이템 제거",
                                 "[UpdateEquippedItemForSlots] 2개 슬롯에 아이템 'B' 장착"},
                                SaveLines(2)}));
    EXPECT_EQ(Held(), (V{"Hair=B", "Skin=D", "Hat_1=B"}));
    EXPECT_EQ(Record(), (V{"Hair=B", "Hat_1=B"}));
    EXPECT_EQ(OnScreen("A"), 0);
    EXPECT_EQ(OnScreen("B"), 1);
    EXPECT_FALSE(d.HasItemTemplateEquipped(T("A")));
    // The file holds the record, so the default on Skin is absent. Volumes are written as 1,
    // without a decimal part.
    EXPECT_EQ(
        FileText(),
        R"({"musicVolume":1,"fxVolume":1,"highScore":0,"lives":0,"isRemoveAdsPurchased":false,"equippedItems":[)"
        R"({"slotName":"Hair","itemName":"B"},{"slotName":"Hat_1","itemName":"B"}]})");

    // An item already equipped, even in part of its slots, changes nothing and writes nothing.
    log->Clear();
    // Emptying one table entry by hand leaves B holding Hair alone. That still counts as equipped,
    // so the equip call returns without refilling Hat_1.
    d.GetOutfit().itemTemplatesForSlots[static_cast<size_t>(Slot::Hat_1)] = nullptr;
    d.EquipItemTemplate(T("B"));
    EXPECT_EQ(Tagged(), V{});
    EXPECT_EQ(Held(), (V{"Hair=B", "Skin=D"}));
}

TEST_F(EquipTest, TheDisplayedInstanceIsALiveCopyAtTheRoot) {
    SlotDecorator& d = StartCatalogue();
    d.EquipItemTemplate(T("C"));
    auto* entry = d.displayedItemsForTemplates.Find(T("C"));
    // Displayed copies are found by their template. The pointer is checked before use, since a
    // template without an entry gives null.
    ASSERT_NE(entry, nullptr);
    Item* shown = entry->displayed.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->Object().IsTemplate());
    EXPECT_EQ(shown->Object().Parent(), nullptr);
    // The template's position [0, 1] is kept with z filled in as 0; the camera object that carries
    // the decorator stands at (1, 2, -10) and does not shift the copy.
    EXPECT_EQ(shown->Object().LocalPosition(), (platform::Vec3{0, 1, 0}));
    EXPECT_EQ(shown->neededSlots, T("C")->neededSlots);
    EXPECT_TRUE(shown->WasCreated());
    EXPECT_TRUE(d.HasDisplayedItemEquipped(shown));
    // This query takes the copy on screen. Passing the template gives false even while that item
    // is equipped.
    EXPECT_FALSE(d.HasDisplayedItemEquipped(T("C")));

    // Keys stay in first-entry order; an unequipped template keeps an empty value.
    d.EquipItemTemplate(T("A"));
    d.UnequipDisplayedItem(shown);
    EXPECT_FALSE(d.HasDisplayedItemEquipped(shown));
    EXPECT_FALSE(shown->IsAlive());
    const auto& entries = d.displayedItemsForTemplates.Entries();
    // D entered at startup, then C, then A. Taking C off empties its value but leaves the key in
    // place, so A stays third and code walking the entries must expect empty values.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].itemTemplate.Get(), T("D"));
    EXPECT_EQ(entries[1].itemTemplate.Get(), T("C"));
    EXPECT_FALSE(entries[1].displayed);
    EXPECT_EQ(entries[2].itemTemplate.Get(), T("A"));

    // The old instance is no one's any more: unequipping it does nothing.
    log->Clear();
    d.UnequipDisplayedItem(shown);
    d.UnequipDisplayedItem(nullptr);
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(Held(), (V{"Hat=A", "Hair=A", "Skin=D"}));
}

TEST_F(EquipTest, UnequippingEmptiesOnlyTheSlotsThatHoldTheItem) {
    SlotDecorator& d = StartCatalogue();
    d.EquipItemTemplate(T("B"));
    d.EquipItemTemplate(T("C"));
    log->Clear();

    // A is not equipped; B holds Hair, which A also needs: B keeps it and its record entry.
    d.UnequipItemTemplate(T("A"));
    // No slot is cleared, yet the call still saves. The 3 counts the record entries Hair, Hat_1
    // and Shoes; Skin=D is held but not recorded.
    EXPECT_EQ(Tagged(),
              Concat({{"[RemoveEquippedItemForSlots] 0개 슬롯의 장착 아이템 제거"}, SaveLines(3)}));
    EXPECT_EQ(Held(), (V{"Hair=B", "Shoes=C", "Skin=D", "Hat_1=B"}));
    EXPECT_EQ(Record(), (V{"Hair=B", "Hat_1=B", "Shoes=C"}));
    EXPECT_EQ(OnScreen("B"), 1);

    // Without saving the record and the file stay as they were.
    const std::string before = FileText();
    log->Clear();
    // With false the table and the screen change while the record and the file still name B, so
    // the two disagree until something updates the record.
    d.UnequipItemTemplate(T("B"), false);
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(Record(), (V{"Hair=B", "Hat_1=B", "Shoes=C"}));
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(OnScreen("B"), 0);
}

TEST_F(EquipTest, UnequipAllWritesOncePerItemOnlyWhenSaving) {
    SlotDecorator& d = StartCatalogue();
    d.EquipItemTemplate(T("A"));
    d.EquipItemTemplate(T("C"));
    log->Clear();
    d.UnequipAllItemsWithoutSave();
    // Skin is essential, yet it stays empty here: taking off the whole outfit does not bring the
    // default back as toggling a single item does.
    EXPECT_EQ(Held(), V{});
    EXPECT_EQ(Record(), (V{"Hat=A", "Hair=A", "Shoes=C"}));
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(OnScreen("A") + OnScreen("C") + OnScreen("D"), 0);

    // Equipping with false fills the table again without touching the record, which still holds A
    // and C from the saved equips above. The log is then cleared, so the counts below belong to
    // UnequipAllItems.
    d.EquipItemTemplate(T("A"), false);
    d.EquipItemTemplate(T("C"), false);
    d.EquipItemTemplate(T("D"), false);
    log->Clear();
    d.UnequipAllItems();
    EXPECT_EQ(Held(), V{});
    EXPECT_EQ(Record(), V{});
    // One save per item, not per slot: A holds two slots and is removed once, then C and D. The
    // removal lines below show 2, 1 and 1 slots in that order.
    EXPECT_EQ(Saves(), 3);
    EXPECT_EQ(Lines("[RemoveEquippedItemForSlots]"),
              (V{"[RemoveEquippedItemForSlots] 2개 슬롯의 장착 아이템 제거",
                 "[RemoveEquippedItemForSlots] 1개 슬롯의 장착 아이템 제거",
                 "[RemoveEquippedItemForSlots] 1개 슬롯의 장착 아이템 제거"}));
}

TEST_F(EquipTest, TogglingAnEssentialItemBringsTheDefaultBack) {
    SlotDecorator& d = StartCatalogue();
    // Keeps the copy made at startup, to show below that the D on screen after the toggle is a new
    // instance.
    Item* firstD = d.displayedItemsForTemplates.Find(T("D"))->displayed.Get();
    log->Clear();

    d.ToggleItemEquippedState(T("D"));
    EXPECT_EQ(Held(), (V{"Skin=D"}));
    EXPECT_EQ(OnScreen("D"), 1);
    EXPECT_FALSE(firstD->IsAlive());
    // Taking D off saves once. Skin is then empty and essential, so the default, D again, is
    // equipped with a second save.
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(Record(), V{}) << "the refill stays out of the record";

    log->Clear();
    // E needs the slot D holds, so this goes through displacement and leaves no gap to refill.
    // Toggling E off further down does leave one, and D returns.
    d.ToggleItemEquippedState(T("E"));
    EXPECT_EQ(Held(), (V{"Skin=E"}));
    EXPECT_EQ(Saves(), 2) << "one displaced item, then the equip";
    EXPECT_EQ(OnScreen("D"), 0);
    d.ToggleItemEquippedState(T("E"));
    EXPECT_EQ(Held(), (V{"Skin=D"}));
    EXPECT_EQ(OnScreen("E"), 0);

    // An item with no essential slot just comes off.
    d.ToggleItemEquippedState(T("C"));
    log->Clear();
    d.ToggleItemEquippedState(T("C"));
    EXPECT_EQ(Held(), (V{"Skin=D"}));
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(OnScreen("C"), 0);

    struct Case {
        const char* item;
        bool canUnequip;
    };
    // Only D is worn at this point, so the answer follows from the slots an item needs and not
    // from whether it is equipped. E and D need the essential Skin; Empty needs nothing and
    // passes.
    for (Case c : {Case{"Empty", true}, Case{"C", true}, Case{"A", true}, Case{"E", false},
                   Case{"D", false}})
        EXPECT_EQ(d.CanUnequipItemWithoutReplacement(T(c.item)), c.canUnequip) << c.item;
}

TEST_F(EquipTest, TheRecordListsChangesInOrderUntilItIsRebuilt) {
    SlotDecorator& d = StartCatalogue();
    d.EquipItemTemplate(T("Three"));
    d.EquipItemTemplate(T("A"));
    d.EquipItemTemplate(T("C"));
    // Before this the record reads three Socks entries, Hat=A, Hair=A, Shoes=C. Displacing A drops
    // its two entries from the middle, and B's are appended, so Shoes=C now comes before them.
    d.ToggleItemEquippedState(T("B"));  // takes Hair and Hat away from A
    EXPECT_EQ(Record(),
              (V{"Socks=Three", "Socks_1=Three", "Socks_2=Three", "Shoes=C", "Hair=B", "Hat_1=B"}));
    EXPECT_EQ(d.GetAllEquippedItems(), (std::map<Slot, std::string>{{Slot::Hair, "B"},
                                                                    {Slot::Shoes, "C"},
                                                                    {Slot::Skin, "D"},
                                                                    {Slot::Socks, "Three"},
                                                                    {Slot::Hat_1, "B"},
                                                                    {Slot::Socks_1, "Three"},
                                                                    {Slot::Socks_2, "Three"}}));
    log->Clear();
    d.RefreshSavedPropertiesAndSave();
    // The rebuild takes the record from the slot table: entries come in slot order, and the
    // default on Skin is now included, which makes 7 where there were 6.
    EXPECT_EQ(Record(), (V{"Hair=B", "Shoes=C", "Skin=D", "Socks=Three", "Hat_1=B", "Socks_1=Three",
                           "Socks_2=Three"}));
    EXPECT_EQ(Tagged(),
              Concat({SaveLines(7),
                      {"[RefreshSavedPropertiesAndSave] 현재 장착 상태 저장 완료: 7개 아이템"}}));
}

TEST_F(EquipTest, FindItemByNameSearchesDefaultsThenPagesAndLogsTheFirstTen) {
    // The layout matters to the counts below: page one has 3 + 3 items, page two 3 + 1, page three
    // no groups, and page four i10 and the name with spaces. D is a default and also sits on page
    // two.
    SlotDecorator& d = Start(CatalogueScene({{"D", {"Skin"}},
                                             {" Spaced ", {"Hat"}},
                                             {"i1", {"Hat"}},
                                             {"i2", {"Hat"}},
                                             {"i3", {"Hat"}},
                                             {"i4", {"Hat"}},
                                             {"i5", {"Hat"}},
                                             {"i6", {"Hat"}},
                                             {"i7", {"Hat"}},
                                             {"i8", {"Hat"}},
                                             {"i9", {"Hat"}},
                                             {"i10", {"Hat"}}},
                                            {"D"}, {},
                                            {{{"i1", "i2", "i3"}, {"i4", "i5", "i6"}},
                                             {{"i7", "i8", "D"}, {"i9"}},
                                             {},
                                             {{"i10", " Spaced "}}}));

    log->Clear();
    // The name is trimmed for the search but logged as given. A hit among the defaults ends the
    // search before any page is visited, so there are two lines and no list of found items.
    EXPECT_EQ(d.FindItemByName(" D\t"), T("D"));
    EXPECT_EQ(log->Messages(),
              (V{"[FindItemByName] ' D\t' 찾기 시작...",
                 "[FindItemByName] ' D\t' 찾음! (itemsEquippedByDefault에서 발견)"}));

    log->Clear();
    // A page's count line comes after its last group. The hit on i8 stops the search inside page
    // two, so only page one has one.
    EXPECT_EQ(d.FindItemByName("i8"), T("i8"));
    auto found = [](const char* n) {
        return "[FindItemByName] 발견한 아이템: '" + std::string(n) + "' (SceneObject: '" + n +
               "')";
    };
    EXPECT_EQ(
        log->Messages(),
        (V{"[FindItemByName] 'i8' 찾기 시작...", found("i1"), found("i2"), found("i3"), found("i4"),
           found("i5"), found("i6"), "[FindItemByName] 이 그룹리스트에서 6개 아이템 확인함",
           found("i7"), found("i8"), "[FindItemByName] 'i8' 찾음! (ItemGroup에서 템플릿 발견)"}));

    log->Clear();
    // Trimming applies to the item's name too, so the query matches a template named with spaces
    // around it. Pages one and two use up the ten item lines, 6 + 4, so i10 and the match itself
    // are not listed as found items.
    EXPECT_EQ(d.FindItemByName("Spaced"), T(" Spaced "));
    V lines = log->Messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.find("발견한 아이템") != std::string::npos; }),
              10);
    // The number carries on from page to page: 6 after page one, 10 after page two, and 10 again
    // after page three, which adds nothing. Page four ends with the hit and logs no count.
    EXPECT_EQ(Lines("[FindItemByName] 이 그룹리스트에서"),
              (V{"[FindItemByName] 이 그룹리스트에서 6개 아이템 확인함",
                 "[FindItemByName] 이 그룹리스트에서 10개 아이템 확인함",
                 "[FindItemByName] 이 그룹리스트에서 10개 아이템 확인함"}));
    EXPECT_EQ(lines.back(), "[FindItemByName] 'Spaced' 찾음! (ItemGroup에서 템플릿 발견)");

    log->Clear();
    // Eleven names start with or equal something containing this letter, yet none matches: the
    // whole name must be equal.
    EXPECT_EQ(d.FindItemByName("i"), nullptr);
    ASSERT_FALSE(log->Entries().empty());
    EXPECT_EQ(log->Entries().back().message,
              "[FindItemByName] 'i' 못 찾음 (모든 ItemGroup 검색 완료)");
    EXPECT_EQ(log->Entries().back().level, platform::LogLevel::Warning);
    EXPECT_EQ(d.FindItemByName("I1"), nullptr) << "case-sensitive";
}

// A default item that holds only part of its slots is later displaced: the item holding its
// other slot keeps it, its record entry and its one copy on screen, at once and after a restart.
TEST_F(EquipTest, DisplacingAPartialDefaultLeavesOtherItemsWhole) {
    const std::string scene =
        CatalogueScene({{"Dflt", {"Hat", "Hair"}}, {"R", {"Hair"}}, {"X", {"Hat"}}}, {"Dflt"},
                       {"Hat"}, {{{"R", "X"}}});
    // Written before Start so that startup finds it. R takes Hair from the save, which leaves only
    // Hat for the default that needs both.
    WriteOutfit({{"Hair", "R"}});
    SlotDecorator& d = Start(scene);
    EXPECT_EQ(Held(), (V{"Hat=Dflt", "Hair=R"}));
    log->Clear();

    d.ToggleItemEquippedState(T("X"));
    EXPECT_EQ(Held(), (V{"Hat=X", "Hair=R"}));
    EXPECT_EQ(Record(), (V{"Hair=R", "Hat=X"}));
    // One save for removing the default and one for equipping X. The removal reports 1 slot: Hair,
    // which the default also needs, belongs to R and is not cleared.
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(Lines("[RemoveEquippedItemForSlots]").front(),
              "[RemoveEquippedItemForSlots] 1개 슬롯의 장착 아이템 제거");
    EXPECT_EQ(OnScreen("R"), 1);
    EXPECT_EQ(OnScreen("Dflt"), 0);

    // Reads the file the toggle just wrote. Hat is now filled by X, so the default is not put on
    // again.
    SlotDecorator& again = Start(scene);
    EXPECT_EQ(Held(), (V{"Hat=X", "Hair=R"}));
    EXPECT_EQ(OnScreen("R"), 1);
    // The first reference died with its engine, so the new one has to be used from here on.
    again.ToggleItemEquippedState(T("R"));
    EXPECT_EQ(Held(), (V{"Hat=X"}));
    EXPECT_EQ(OnScreen("R"), 0);
}

TEST_F(EquipTest, ItemButtonsShowWhetherTheirItemIsEquipped) {
    platform::RegisterUiComponents();
    fs::create_directories(root / "content/art");
    for (const char* f : {"plain", "equipped"})
        std::ofstream(root / "content/art" / (std::string(f) + ".svg")) << "<svg/>";
    std::string scene = CatalogueScene({{"A", {"Hat"}}, {"B", {"Hat"}}, {"C", {"Shoes"}}}, {}, {},
                                       {{{"A", "B", "C"}}});
    // Two buttons with their background images, and the decorator's two backgrounds.
    scene.replace(scene.find(R"("slotsThatCantBeEmpty")"), 0,
                  R"("btn_item": "art/plain.svg", "btn_item_equipped": "art/equipped.svg", )");
    // Puts the buttons in as root objects ahead of Pages, which is why they are reached as /Btn0
    // and /Btn1 below.
    scene.replace(
        scene.find(R"({"name": "Pages")"), 0,
        R"({"name": "Btn0", "components": [{"component": "UiImage"}]}, {"name": "Btn1", "components": [{"component": "UiImage"}]}, )");
    SlotDecorator& d = Start(scene);
    auto background = [&](const char* button) {
        const auto& s = engine->FindByPath(std::string("/") + button)
                            ->GetComponent<platform::UiImage>()
                            ->GetSprite();
        return s ? s->Path() : std::string("none");
    };

    // No group selected: nothing is touched.
    d.ToggleItemEquippedState(T("A"));
    EXPECT_EQ(background("Btn0"), "none");

    // Items and buttons pair up by index: A with Btn0, B with Btn1. C has no button, so the list
    // of items may be longer than the list of buttons.
    d.GetPanels().itemsInSelectedGroup = {T("A"), T("B"), T("C")};
    d.GetPanels().btnItems = {engine->FindByPath("/Btn0"), engine->FindByPath("/Btn1")};
    // Toggling C refreshes the buttons of the whole group, so Btn0 now shows A as equipped
    // although A was put on before the buttons were set.
    d.ToggleItemEquippedState(T("C"));
    EXPECT_EQ(background("Btn0"), "art/equipped.svg");
    EXPECT_EQ(background("Btn1"), "art/plain.svg");
    // A and B both need Hat, so B displaces A and one toggle flips both backgrounds.
    d.ToggleItemEquippedState(T("B"));
    EXPECT_EQ(background("Btn0"), "art/plain.svg");
    EXPECT_EQ(background("Btn1"), "art/equipped.svg");
}

}  // namespace
}  // namespace dressup_test
