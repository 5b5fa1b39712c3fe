// The readers of the looks files and of the catalogue manifest: any text is read or refused
// with a message, never a crash. A look that is read holds known, unlocked items, no two on one
// slot, and saves and reads back the same; a catalogue that is read gives random looks, and the
// changes between two wearable ones end exactly at the second.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "game/looks/look_changes.h"
#include "game/looks/look_files.h"
#include "game/looks/random_look.h"

using namespace Quarn::Looks;

namespace {

const LookCatalogue& Shipped() {
    static const LookCatalogue catalogue = [] {
        auto r =
            LoadLookCatalogue(std::string(DRESSUP_SOURCE_DIR) + "/content/catalogue/manifest.json");
        if (!r) std::abort();
        return *r;
    }();
    return catalogue;
}

void ReadLook(const std::string& text) {
    auto r = ReadLookText(text, Shipped(), {});
    if (!r) {
        if (r.error().empty()) __builtin_trap();
        return;
    }
    size_t slots = 0;
    for (const std::string& item : r->look.items) {
        const LookItem* known = Shipped().Find(item);
        if (!known || LockState{}.IsLocked(*known)) __builtin_trap();
        slots += known->neededSlots.size();
    }
    if (SlotTable(Shipped(), r->look).size() != slots) __builtin_trap();  // two items, one slot
    for (const auto& [item, colour] : r->look.colours)
        if (!Shipped().Find(item)->FindColour(colour)) __builtin_trap();
    LookStore store(fuzz::ScratchDir());
    if (!store.Save(1, r->look)) __builtin_trap();
    auto again = LookStore(fuzz::ScratchDir()).Load(1, Shipped(), {});
    if (!again || !*again || (*again)->look != r->look) __builtin_trap();
}

void Colours(const std::string& text) {
    auto r = ReadColoursText(text);
    if (!r) {
        if (r.error().empty()) __builtin_trap();
        return;
    }
    ColourFile file(fuzz::ScratchDir());
    if (!file.Save(*r)) __builtin_trap();
    auto again = ColourFile(fuzz::ScratchDir()).Load();
    if (!again || *again != *r) __builtin_trap();
}

void Catalogue(const std::string& text) {
    auto r = ReadLookCatalogue(text, "fuzz.json");
    if (!r) {
        if (r.error().empty()) __builtin_trap();
        return;
    }
    LockState open;
    open.allUnlocked = true;
    RandomLooks looks(*r, open);
    LookRng rng(text.size());
    Quarn::Looks::Look from = looks.Draw(rng);
    for (int i = 0; i < 4; ++i) {
        Quarn::Looks::Look to = looks.Draw(rng, &from);
        if (CheckLook(*r, open, from) && CheckLook(*r, open, to)) {
            OutfitModel model(*r, from);
            model.Apply(PlanChanges(*r, from, to));
            if (model.Current() != to) __builtin_trap();
        }
        from = to;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadLook(text);
    Colours(text);
    Catalogue(text);
    fuzz::ClearScratch();
    return 0;
}
