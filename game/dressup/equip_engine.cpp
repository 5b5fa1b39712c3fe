// The equip engine: which template holds which slot, the displayed instances, and the record
// mirror with its saves.
#include <algorithm>

#include "game/dressup/outfit.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/loop/engine.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

// The listed slots that are table positions, in list order. NUM_OF in a list is a
// configuration error (reported at start-up); it must never index the table.
std::vector<Slot> Positions(const std::vector<Slot>& slots) {
    // For example, a list of slot 3, NUM_OF and slot 5 gives slots 3 and 5. An empty list gives an
    // empty result, which the callers' loops simply pass over.
    std::vector<Slot> out;
    out.reserve(slots.size());
    for (Slot s : slots)
        if (IsSlotPosition(s)) out.push_back(s);
    return out;
}

// The slot must be a table position, as those from Positions are: a negative value would turn into
// a huge index.
size_t Index(Slot s) {
    return static_cast<size_t>(static_cast<int32_t>(s));
}

}  // namespace

// --- DisplayedItemMap ---

DisplayedItemMap::Entry* DisplayedItemMap::Find(const Item* itemTemplate) {
    // The index stores positions in entries_ rather than pointers, so it stays correct while
    // entries_ grows.
    auto it = index_.find(itemTemplate);
    if (it == index_.end()) return nullptr;
    Entry& e = entries_[it->second];
    // A freed template's address may come back for another one: that is a new key.
    return e.itemTemplate.Get() == itemTemplate ? &e : nullptr;
}

DisplayedItemMap::Entry& DisplayedItemMap::operator[](Item* itemTemplate) {
    if (Entry* e = Find(itemTemplate)) return *e;
    // The size is read before the push, so it is the new entry's position. If a freed template's
    // address has come back, its key is redirected: with five entries, a key that pointed to 2 now
    // points to 5, and entry 2 stays behind with its dead reference.
    index_[itemTemplate] = entries_.size();
    entries_.push_back({Ref<Item>(itemTemplate), {}});
    return entries_.back();
}

// --- queries ---

bool Outfit::HasItemTemplateEquipped(const Item* itemTemplate) const {
    // Empty slots hold null, so without this check a null query would match the first empty slot.
    if (!itemTemplate) return false;
    for (const Ref<Item>& held : itemTemplatesForSlots)
        if (held.Get() == itemTemplate) return true;
    return false;
}

bool Outfit::HasDisplayedItemEquipped(const Item* displayedItem) const {
    // Entries outlive their copies with displayed set to null, so a null query would otherwise
    // match one of those.
    if (!displayedItem) return false;
    for (const auto& e : displayedItemsForTemplates.Entries())
        if (e.displayed.Get() == displayedItem) return true;
    return false;
}

// The position test comes first so that NUM_OF, even when it appears both in this list and in an
// item's needed slots, never counts as essential.
bool Outfit::IsEssential(Slot slot) const {
    return IsSlotPosition(slot) &&
           std::find(slotsThatCantBeEmpty.begin(), slotsThatCantBeEmpty.end(), slot) !=
               slotsThatCantBeEmpty.end();
}

// One essential slot among those needed is enough for false. An item with no needed slots gives
// true, as does null.
bool Outfit::CanUnequipItemWithoutReplacement(const Item* item) const {
    if (!item) return true;
    return std::none_of(item->neededSlots.begin(), item->neededSlots.end(),
                        [&](Slot s) { return IsEssential(s); });
}

// An item appears once for each slot it holds: a dress in slots 1 and 2 gives two pairs with the
// same name. Empty slots have no key.
std::map<Slot, std::string> Outfit::GetAllEquippedItems() const {
    std::map<Slot, std::string> out;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (const Item* held = itemTemplatesForSlots[static_cast<size_t>(i)].Get())
            out.emplace(static_cast<Slot>(i), held->Object().Name());
    return out;
}

// Finding the entry is not enough, because unequipping clears displayed but keeps the entry.
bool Outfit::HasLiveDisplayedInstance(const Item* itemTemplate) {
    const DisplayedItemMap::Entry* e = displayedItemsForTemplates.Find(itemTemplate);
    return e && e->displayed;
}

// --- displayed instances ---

void Outfit::CreateDisplayedInstance(Item* itemTemplate) {
    // A live previous copy goes first: replacing it in the map alone would leave it on screen
    // with nothing able to take it off again.
    if (DisplayedItemMap::Entry* e = displayedItemsForTemplates.Find(itemTemplate)) {
        if (Item* old = e->displayed.Get()) host_.GetEngine().Destroy(&old->Object());
        // Cleared before the new copy is made, so code that runs during its creation does not find
        // the old one here.
        e->displayed = nullptr;
    }
    SceneObject* copy = host_.GetEngine().Instantiate(itemTemplate->Object());
    // Looked up again: the copy's creation step runs other components' code.
    Item* displayed = copy ? copy->GetComponent<Item>() : nullptr;
    // If the copy failed or carries no Item, null is stored and the callback is skipped. Otherwise
    // the map is filled first, so the callback can already look the pair up.
    displayedItemsForTemplates[itemTemplate].displayed = displayed;
    if (displayed && onDisplayedInstanceCreated)
        onDisplayedInstanceCreated(*itemTemplate, *displayed);
}

// --- equip and unequip ---

void Outfit::EquipItemTemplate(Item* itemTemplate, bool saveToStorage) {
    // A template already in at least one slot is left alone: no save and no second copy.
    if (!itemTemplate || HasItemTemplateEquipped(itemTemplate)) return;
    // Holders leave completely, not just the contested slot. If a dress holds slots 1 and 2 and
    // trousers need only 2, the dress goes from both and slot 1 ends up empty. This must run
    // before the table is overwritten, since the table is how the holders are found.
    UnequipAllItemsSharingSlotWithItemTemplate(itemTemplate, saveToStorage);
    const std::vector<Slot> slots = Positions(itemTemplate->neededSlots);
    for (Slot s : slots) itemTemplatesForSlots[Index(s)] = itemTemplate;
    // Without saving, neither the record in memory nor the file changes, and the evictions above
    // follow the same flag. With saving, each eviction writes the file as well, so replacing two
    // items saves three times.
    if (saveToStorage) {
        UpdateEquippedItemForSlots(slots, itemTemplate->Object().Name());
        store_.SaveGameStatus();
    }
    CreateDisplayedInstance(itemTemplate);
}

// A holder of several needed slots is taken off once: its other slots are already empty when the
// loop reaches them.
void Outfit::UnequipAllItemsSharingSlotWithItemTemplate(Item* itemTemplate, bool saveToStorage) {
    for (Slot s : Positions(itemTemplate->neededSlots))
        if (Item* holder = itemTemplatesForSlots[Index(s)].Get())
            UnequipItemTemplate(holder, saveToStorage);
}

// For a template that holds no slot, emptied stays empty and no record entry is removed, but a
// requested save still happens and a remaining displayed copy is still destroyed.
void Outfit::UnequipItemTemplate(Item* itemTemplate, bool saveToStorage) {
    if (!itemTemplate) return;
    // Exactly the slots that hold it: an item holding only part of its needed slots must not
    // take the others (and their record entries) away from the items that hold them.
    std::vector<Slot> emptied;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        Ref<Item>& held = itemTemplatesForSlots[static_cast<size_t>(i)];
        if (held.Get() != itemTemplate) continue;
        held = nullptr;
        emptied.push_back(static_cast<Slot>(i));
    }
    if (saveToStorage) {
        RemoveEquippedItemForSlots(emptied);
        store_.SaveGameStatus();
    }
    if (DisplayedItemMap::Entry* e = displayedItemsForTemplates.Find(itemTemplate)) {
        if (Item* shown = e->displayed.Get()) host_.GetEngine().Destroy(&shown->Object());
        e->displayed = nullptr;
    }
}

void Outfit::UnequipDisplayedItem(Item* displayedItem) {
    if (!displayedItem) return;
    // Only live copies can match, and the loop returns at the first match, so it does not go on
    // walking the entries after unequipping has changed one.
    for (const auto& e : displayedItemsForTemplates.Entries()) {
        if (e.displayed.Get() != displayedItem) continue;
        if (Item* itemTemplate = e.itemTemplate.Get()) UnequipItemTemplate(itemTemplate, true);
        return;
    }
}

// An item in slots 0 and 4 is removed at 0, and slot 4 is then found empty. With saving on, the
// file is written once per item.
void Outfit::UnequipAllItems(bool saveToStorage) {
    for (size_t i = 0; i < itemTemplatesForSlots.size(); ++i)
        if (Item* held = itemTemplatesForSlots[i].Get()) UnequipItemTemplate(held, saveToStorage);
}

void Outfit::ToggleItemEquippedState(Item* item) {
    if (!item) return;
    if (HasItemTemplateEquipped(item)) {
        // The first essential slot decides for the whole item. If it needs slots 2 and 5 and only
        // 5 is essential, 2 is skipped, and at 5 the item leaves both slots before the defaults
        // are asked to refill.
        for (Slot s : item->neededSlots) {
            if (!IsEssential(s)) continue;
            // An essential slot gets its default back at once; the refill stays out of the
            // record, and the next start fills the slot again.
            UnequipItemTemplate(item, true);
            EquipDefaultItemsForEssentialSlots();
            store_.SaveGameStatus();
            EquipStateChanged();
            return;
        }
        if (CanUnequipItemWithoutReplacement(item)) UnequipItemTemplate(item, true);
    } else {
        EquipItemTemplate(item, true);
    }
    // The refill branch notifies before its own return, so either way a toggle reports the change
    // once, after the table is up to date.
    EquipStateChanged();
}

// --- search ---

Item* Outfit::FindItemByName(const std::string& itemName) {
    Log::Info("[FindItemByName] '" + itemName + "' 찾기 시작...");
    const std::string_view wanted = Trimmed(itemName);
    // The defaults are searched first, so one of them wins over a catalogue item of the same name.
    // Names are compared trimmed on both sides but otherwise exactly, including case.
    for (const Ref<Item>& ref : itemsEquippedByDefault) {
        Item* item = ref.Get();
        if (!item || Trimmed(item->Object().Name()) != wanted) continue;
        Log::Info("[FindItemByName] '" + itemName + "' 찾음! (itemsEquippedByDefault에서 발견)");
        return item;
    }
    // Counts live items over all pages and is not reset: pages of 6 and 7 items log 6, then 13. It
    // also limits the name log to the first ten.
    int counter = 0;
    for (const Ref<ItemGroupList>& pageRef : itemGroupsLists) {
        const ItemGroupList* page = pageRef.Get();
        if (!page) continue;
        for (const Ref<ItemGroup>& groupRef : page->groups) {
            const ItemGroup* group = groupRef.Get();
            if (!group) continue;
            for (const Ref<Item>& ref : group->items) {
                Item* item = ref.Get();
                if (!item) continue;
                const std::string& name = item->Object().Name();
                if (++counter <= 10)
                    Log::Info("[FindItemByName] 발견한 아이템: '" + name + "' (SceneObject: '" +
                              name + "')");
                if (Trimmed(name) == wanted) {
                    Log::Info("[FindItemByName] '" + itemName +
                              "' 찾음! (ItemGroup에서 템플릿 발견)");
                    return item;
                }
            }
        }
        Log::Info("[FindItemByName] 이 그룹리스트에서 " + std::to_string(counter) +
                  "개 아이템 확인함");
    }
    // Callers must be ready for null, for example when a saved name no longer matches any item.
    Log::Warning("[FindItemByName] '" + itemName + "' 못 찾음 (모든 ItemGroup 검색 완료)");
    return nullptr;
}

// --- record mirror ---

void Outfit::RemoveEquippedItemForSlots(const std::vector<Slot>& slots) {
    // A reference to the record itself, so the edit happens in memory; writing the file is left to
    // the caller.
    auto& entries = store_.Record().equippedItems;
    for (Slot s : slots) {
        const std::string_view name = SlotName(s);
        // Entries without a slot name are kept; the check must come before the dereference.
        std::erase_if(entries,
                      [&](const EquippedSlotData& e) { return e.slotName && *e.slotName == name; });
    }
    Log::Info("[RemoveEquippedItemForSlots] " + std::to_string(slots.size()) +
              "개 슬롯의 장착 아이템 제거");
}

void Outfit::UpdateEquippedItemForSlots(const std::vector<Slot>& slots,
                                        const std::string& itemName) {
    // Removing first keeps one item per slot: if slot 3 was recorded with a hat, recording a cap
    // there leaves only the cap.
    RemoveEquippedItemForSlots(slots);
    for (Slot s : slots)
        store_.Record().equippedItems.emplace_back(std::string(SlotName(s)), itemName);
    Log::Info("[UpdateEquippedItemForSlots] " + std::to_string(slots.size()) +
              "개 슬롯에 아이템 '" + itemName + "' 장착");
}

void Outfit::RefreshSavedPropertiesAndSave() {
    auto& entries = store_.Record().equippedItems;
    // The record is rebuilt from the table, not merged with it. Entries for slots that are now
    // empty disappear, and items equipped without saving, such as a default refill, become part of
    // the record.
    entries.clear();
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (const Item* held = itemTemplatesForSlots[static_cast<size_t>(i)].Get())
            entries.emplace_back(std::string(SlotName(static_cast<Slot>(i))),
                                 held->Object().Name());
    store_.SaveGameStatus();
    Log::Info("[RefreshSavedPropertiesAndSave] 현재 장착 상태 저장 완료: " +
              std::to_string(entries.size()) + "개 아이템");
}

}  // namespace Quarn::SlotDecorator
