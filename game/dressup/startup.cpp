// The outfit's start-up steps: the rebuild from the saved record, the default outfit and the
// reset to it.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "game/dressup/outfit.h"
#include "platform/core/log.h"
#include "platform/scene/scene_object.h"

namespace Quarn::SlotDecorator {

using namespace platform;

void Outfit::LoadEquippedItemsFromSavedData() {
    Log::Info("[LoadEquippedItemsFromSavedData] 시작");
    // The list is never missing here: an absent or null list in the file reads as empty.
    const auto& entries = store_.Record().equippedItems;
    Log::Info("[LoadEquippedItemsFromSavedData] 저장된 아이템 수: " +
              std::to_string(entries.size()));

    // Item name → its slots, in the order of each name's first appearance.
    std::vector<std::pair<std::string, std::vector<Slot>>> byItem;
    std::unordered_map<std::string, size_t> where;
    for (const EquippedSlotData& entry : entries) {
        if (!entry.itemName || entry.itemName->empty()) continue;
        const std::string slotName = entry.slotName.value_or("");
        Log::Info("[LoadEquippedItemsFromSavedData] 슬롯: " + slotName +
                  ", 아이템: " + *entry.itemName);
        Slot slot;
        if (!ParseSlot(slotName, slot) || !IsSlotPosition(slot)) {
            Log::Warning("[LoadEquippedItemsFromSavedData] 슬롯 파싱 실패: " + slotName);
            continue;
        }
        auto [it, added] = where.try_emplace(*entry.itemName, byItem.size());
        if (added) byItem.push_back({*entry.itemName, {}});
        byItem[it->second].second.push_back(slot);
    }

    int restored = 0;
    for (const auto& [name, slots] : byItem) {
        Item* itemTemplate = FindItemByName(name);
        if (!itemTemplate) {
            Log::Warning("[LoadEquippedItemsFromSavedData] 아이템 찾기 실패: " + name);
            continue;
        }
        // No displacement: the template holds exactly the slots the record names for it.
        for (Slot s : slots)
            itemTemplatesForSlots[static_cast<size_t>(static_cast<int32_t>(s))] = itemTemplate;
        CreateDisplayedInstance(itemTemplate);
        ++restored;
        Log::Info("[LoadEquippedItemsFromSavedData] 아이템 '" + name + "' 장착 성공 (" +
                  std::to_string(slots.size()) + "개 슬롯)");
    }
    Log::Info("[LoadEquippedItemsFromSavedData] 완료 - 총 " + std::to_string(restored) +
              "개 아이템 장착");
}

void Outfit::EquipDefaultItemsForEssentialSlots() {
    for (const Ref<Item>& ref : itemsEquippedByDefault) {
        Item* item = ref.Get();
        if (!item || !std::any_of(item->neededSlots.begin(), item->neededSlots.end(),
                                  [&](Slot s) { return IsEssential(s); }))
            continue;
        // Slots held by other items stay theirs, so the default may hold only part of its slots.
        for (Slot s : item->neededSlots) {
            if (!IsSlotPosition(s)) continue;
            Ref<Item>& held = itemTemplatesForSlots[static_cast<size_t>(static_cast<int32_t>(s))];
            if (held) continue;
            held = item;
            if (!HasLiveDisplayedInstance(item)) CreateDisplayedInstance(item);
        }
    }
    EquipStateChanged();
}

void Outfit::EquipDefaultItems(bool onlyEmptySlots) {
    for (const Ref<Item>& ref : itemsEquippedByDefault) {
        Item* item = ref.Get();
        if (!item) continue;
        for (Slot s : item->neededSlots) {
            if (!IsSlotPosition(s)) continue;
            const size_t i = static_cast<size_t>(static_cast<int32_t>(s));
            Item* holder = itemTemplatesForSlots[i].Get();
            if (holder == item || (onlyEmptySlots && holder)) continue;
            // A displaced holder gives up all of its slots, as in an equip, so that no item is
            // left holding slots without a displayed instance. Nothing is saved here.
            if (holder) UnequipItemTemplate(holder, false);
            itemTemplatesForSlots[i] = item;
            if (!HasLiveDisplayedInstance(item)) CreateDisplayedInstance(item);
        }
    }
    EquipStateChanged();
}

void Outfit::ResetToDefaultItems() {
    Log::Info("[ResetToDefaultItems] 시작");
    UnequipAllItems(false);
    EquipDefaultItems(true);
    EquipStateChanged();
    RefreshSavedPropertiesAndSave();
    Log::Info("[ResetToDefaultItems] 완료 - 기본 아이템만 장착됨");
}

void Outfit::ReportSlotsOutsideTable() const {
    auto check = [&](const std::vector<Slot>& slots, const char* field, const char* kind,
                     const std::string& object) {
        for (Slot s : slots) {
            if (IsSlotPosition(s)) continue;
            std::string_view name = SlotName(s);
            Log::Error(
                "[SlotDecorator] " + std::string(field) + " of " + kind + " on object " + object +
                " names " +
                (name.empty() ? std::to_string(static_cast<int32_t>(s)) : std::string(name)) +
                ", which is not a slot position; that entry is ignored");
        }
    };
    check(slotsThatCantBeEmpty, "slotsThatCantBeEmpty", "SlotDecorator", host_.Object().Name());
    // Each template once, however many lists name it. Only a template that names a slot
    // outside the table says anything, so only those are remembered: a catalogue names tens of
    // thousands, nearly all of them well.
    std::unordered_set<const Item*> reported;
    auto checkItem = [&](const Item* item) {
        if (!item) return;
        const auto& slots = item->neededSlots;
        if (std::all_of(slots.begin(), slots.end(), [](Slot s) { return IsSlotPosition(s); }))
            return;
        if (reported.insert(item).second)
            check(item->neededSlots, "neededSlots", "Item", item->Object().Name());
    };
    for (const Ref<Item>& ref : itemsEquippedByDefault) checkItem(ref.Get());
    for (const Ref<ItemGroupList>& page : itemGroupsLists)
        if (page)
            for (const Ref<ItemGroup>& group : page->groups)
                if (group)
                    for (const Ref<Item>& ref : group->items) checkItem(ref.Get());
}

}  // namespace Quarn::SlotDecorator
