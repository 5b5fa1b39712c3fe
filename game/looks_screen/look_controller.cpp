/*
 * Builds a catalogue from the scene's item groups, reads the worn look from the outfit's slots,
 * and moves the outfit from one look to another. A recorded change takes the look before, changes
 * the outfit, takes the look after and gives both to the history, then refreshes the buttons and
 * calls the listener. Undo and redo record nothing: the look the history hands back goes straight
 * to Apply. Looks hold item names, resolved through a name-to-template map that is built together
 * with the catalogue on first use, so code reading the map calls Catalogue() first.
 */
#include "game/looks_screen/look_controller.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "game/ads/ad_manager.h"
#include "game/looks/look_changes.h"
#include "game/looks/random_look.h"
#include "game/looks_screen/item_colours.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

std::vector<std::string> SlotNames(const std::vector<Slot>& slots) {
    std::vector<std::string> out;
    for (Slot s : slots)
        if (IsSlotPosition(s)) out.emplace_back(SlotName(s));
    return out;
}

// Uses the same test as SlotNames, so values that are not positions do not count. Apply compares
// the result with the number of outfit slots that hold the item.
size_t SlotPositions(const Item& item) {
    return static_cast<size_t>(std::count_if(item.neededSlots.begin(), item.neededSlots.end(),
                                             [](Slot s) { return IsSlotPosition(s); }));
}

}  // namespace

// --- the catalogue ---------------------------------------------------------------------------

void LookController::IndexTemplates() {
    Looks::LookCatalogue cat;
    // The first sighting of a name wins: an item listed in two groups keeps the group and page of
    // the first, and both groups refer to the same entry. Groups store indices into cat.items, so
    // entries may only be appended.
    auto add = [&](Item* item, const std::string& group, int page) -> size_t {
        const std::string& name = item->Object().Name();
        if (size_t at = cat.IndexOf(name); at < cat.items.size()) return at;
        Looks::LookItem entry;
        entry.name = name;
        entry.group = group;
        entry.page = page;
        entry.neededSlots = SlotNames(item->neededSlots);
        entry.defaultLock = item->defaultLock;
        entry.palette = ItemColours::PaletteOf(item);
        cat.items.push_back(std::move(entry));
        templates_[name] = item;
        return cat.items.size() - 1;
    };
    std::set<std::string> defaults;
    for (const Ref<Item>& ref : outfit_.itemsEquippedByDefault)
        if (const Item* item = ref.Get()) defaults.insert(item->Object().Name());
    int page = 0;
    for (const Ref<ItemGroupList>& listRef : outfit_.itemGroupsLists) {
        if (const ItemGroupList* list = listRef.Get())
            for (const Ref<ItemGroup>& groupRef : list->groups) {
                const ItemGroup* group = groupRef.Get();
                if (!group) continue;
                Looks::LookGroup g;
                g.name = group->Object().Name();
                g.page = page;
                bool holdsDefault = false;
                for (const Ref<Item>& itemRef : group->items) {
                    Item* item = itemRef.Get();
                    if (!item) continue;
                    size_t at = add(item, g.name, page);
                    // An item listed twice in a group yields the same index twice; it is kept
                    // once.
                    if (std::find(g.items.begin(), g.items.end(), at) == g.items.end())
                        g.items.push_back(at);
                    holdsDefault = holdsDefault || defaults.count(item->Object().Name()) != 0;
                }
                // As the manifest reader does: a group that dresses the default figure is
                // always worn.
                g.randomChance = holdsDefault ? 1.0 : 0.5;
                cat.groups.push_back(std::move(g));
            }
        // Counted even for a list that is not set, so later pages keep their numbers: with the
        // second of three lists unset, the third is still page 2.
        ++page;
    }
    // Default items outside every page still fill essential slots.
    for (const Ref<Item>& ref : outfit_.itemsEquippedByDefault)
        if (Item* item = ref.Get()) {
            // Must follow the walk over the groups. A default item found there keeps its group and
            // page, because add returns the existing entry; run first, this would leave it with no
            // group and page -1.
            add(item, "", -1);
            cat.defaultItems.push_back(item->Object().Name());
        }
    cat.essentialSlots = SlotNames(outfit_.slotsThatCantBeEmpty);

    // The rules of a dressed look come from the manifest, by name; palettes from the scene.
    const std::string manifest = host_.GetEngine().Config().contentDir + "/catalogue/manifest.json";
    // With the error code, a failed check counts as no manifest instead of throwing. The chances
    // set above then stay, without a log line.
    std::error_code ec;
    if (std::filesystem::exists(manifest, ec)) {
        Result<Looks::LookCatalogue> read = Looks::LoadLookCatalogue(manifest);
        if (!read) {
            Log::Warning("[Looks] random looks ignore " + manifest + ": " + read.error());
        } else {
            const Looks::LookCatalogue& m = *read;
            cat.topSlots = m.topSlots;
            cat.bottomSlots = m.bottomSlots;
            cat.dressChance = m.dressChance;
            // Matched by name, overriding the chance set above: a group with a default item starts
            // at 1.0, but takes 0.8 if the manifest says so. Groups that only the manifest has are
            // ignored.
            for (Looks::LookGroup& g : cat.groups)
                for (const Looks::LookGroup& mg : m.groups)
                    if (mg.name == g.name) g.randomChance = mg.randomChance;
        }
    }
    catalogue_ = std::move(cat);
}

const Looks::LookCatalogue& LookController::Catalogue() {
    if (!catalogue_) IndexTemplates();
    return *catalogue_;
}

// Null both for an unknown name and for a template whose reference no longer resolves, so callers
// test the result.
Item* LookController::Template(const std::string& name) {
    Catalogue();
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.Get();
}

Looks::LockState LookController::Locks() {
    Catalogue();  // the templates are indexed with it
    Looks::LockState locks;
    // With ads removed no item shows a lock, and a press on one unlocks it without an ad.
    const AdManager* ads = AdManager::Instance();
    locks.allUnlocked = ads && ads->IsRemoveAds();
    // Lists only items that start locked and have been unlocked since; the catalogue's defaultLock
    // already tells which items start without a lock.
    for (const auto& [name, ref] : templates_)
        if (const Item* item = ref.Get();
            item && item->defaultLock && unlocking_.IsUnlockedItem(item))
            locks.unlocked.insert(name);
    return locks;
}

Looks::Look LookController::Current() const {
    Looks::Look look;
    // An item is held once for each slot it fills, and the set folds these together: a dress held
    // in two slots gives one name.
    for (const Ref<Item>& held : outfit_.itemTemplatesForSlots)
        if (const Item* item = held.Get()) look.items.insert(item->Object().Name());
    if (currentColours) look.colours = currentColours();
    return look;
}

// --- changes ---------------------------------------------------------------------------------

bool LookController::Apply(const Looks::Look& target) {
    const Looks::LookCatalogue& cat = Catalogue();
    // The plan takes every worn item to hold all its slots. One the start-up left holding only
    // some (a default item beside a restored one) goes first, or an equip would leave it on.
    for (const std::string& name : Current().items) {
        if (target.items.count(name)) continue;
        Item* item = Template(name);
        if (!item) continue;
        // An item that needs two positions but is held in one gives 1 < 2 and is taken off here.
        size_t held = static_cast<size_t>(std::count_if(
            outfit_.itemTemplatesForSlots.begin(), outfit_.itemTemplatesForSlots.end(),
            [&](const Ref<Item>& r) { return r.Get() == item; }));
        if (held < SlotPositions(*item)) outfit_.UnequipItemTemplate(item, true);
    }
    // The worn look is read again, so the plan starts from the outfit as the removals above left
    // it.
    for (const Looks::LookChange& change : Looks::PlanChanges(cat, Current(), target)) {
        switch (change.kind) {
            case Looks::LookChange::Kind::Equip:
                if (Item* item = Template(change.item)) outfit_.EquipItemTemplate(item, true);
                break;
            case Looks::LookChange::Kind::Unequip:
                if (Item* item = Template(change.item)) outfit_.UnequipItemTemplate(item, true);
                break;
            case Looks::LookChange::Kind::SetColour:
                if (setColour) setColour(change.item, change.colour);
                break;
        }
    }
    if (outfit_.onEquipStateChanged) outfit_.onEquipStateChanged();
    // Success is judged by reading the outfit back, not by the steps run. A target item without a
    // template is skipped above, is then absent here, and makes the result false. Colours count
    // only when there is a hook to read them.
    const Looks::Look now = Current();
    const bool exact =
        now.items == target.items && (!currentColours || now.colours == target.colours);
    if (!exact) Log::Warning("[Looks] the outfit differs from the look it was asked to wear");
    return exact;
}

void LookController::Changed() {
    RefreshHistoryButtons();
    if (onHistoryChanged) onHistoryChanged();
}

void LookController::Record(const std::function<void()>& change) {
    Looks::Look before = Current();
    change();
    history_.Record(std::move(before), Current());
    Changed();
}

// The colours have already changed when this is called, so the current look supplies the items for
// both sides and the two maps replace its colours.
void LookController::RecordColourStep(const ColourMap& before, const ColourMap& after) {
    Looks::Look was = Current();
    Looks::Look now = was;
    was.colours = before;
    now.colours = after;
    history_.Record(std::move(was), std::move(now));
    Changed();
}

void LookController::ApplyAsStep(const Looks::Look& target) {
    Looks::Look before = Current();
    Apply(target);
    // Records what the outfit really wears, not `target`, so a look that could only partly be put
    // on is redone as it was worn.
    history_.Record(std::move(before), Current());
    Changed();
}

void LookController::RandomLook() {
    const Looks::LookCatalogue& cat = Catalogue();
    // A generator set earlier through Seed is kept, which makes the looks drawn from it
    // repeatable.
    if (!rng_) {
        Services& services = host_.GetEngine().GetServices();
        const auto high = static_cast<uint64_t>(services.RandomRange(0, 1 << 30));
        const auto low = static_cast<uint64_t>(services.RandomRange(0, 1 << 30));
        // The first draw fills the bits from 30 upwards and the second those below: 1 and 5 give
        // 1073741829.
        rng_ = Looks::LookRng(high << 30 | low);
    }
    const Looks::Look current = Current();
    Looks::Look next = Looks::RandomLook(cat, Locks(), *rng_, &current);
    Log::Info("[Looks] random look: " + std::to_string(next.items.size()) + " items");
    ApplyAsStep(Looks::KeepOtherColours(std::move(next), current));
}

// The history has already moved its own position, so nothing is recorded here. Changed runs even
// when there was nothing to undo, which brings the buttons back in line.
void LookController::Undo() {
    if (std::optional<Looks::Look> target = history_.Undo()) {
        Log::Info("[Looks] undo");
        Apply(*target);
    }
    Changed();
}

void LookController::Redo() {
    if (std::optional<Looks::Look> target = history_.Redo()) {
        Log::Info("[Looks] redo");
        Apply(*target);
    }
    Changed();
}

// --- the buttons -----------------------------------------------------------------------------

void LookController::SetHistoryButtons(SceneObject* undo, SceneObject* redo) {
    undoButton_ = undo;
    redoButton_ = redo;
    RefreshHistoryButtons();
}

// Asks the history afresh each time. A missing object, or one without a UiButton, is skipped, so
// either button may be left out.
void LookController::RefreshHistoryButtons() {
    if (SceneObject* o = undoButton_.Get())
        if (auto* b = o->GetComponent<UiButton>()) b->SetInteractable(CanUndo());
    if (SceneObject* o = redoButton_.Get())
        if (auto* b = o->GetComponent<UiButton>()) b->SetInteractable(CanRedo());
}

}  // namespace Quarn::SlotDecorator
