#pragma once
// The looks as the screen sees them: reads the worn look from the outfit, applies another one
// through the equip operations a press uses (so the save file and its log lines are the
// presses' own), and keeps the undo history, one step per change of the outfit or a colour.
// Colours belong to whoever shows them; the controller reaches them through two hooks.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/outfit.h"
#include "game/looks/look.h"
#include "game/looks/look_catalogue.h"
#include "game/looks/look_history.h"
#include "game/looks/look_rng.h"
#include "game/screen/item_unlocking.h"
#include "game/screen/panels.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"

namespace platform {
class Component;
class SceneObject;
}  // namespace platform

namespace Quarn::SlotDecorator {

class LookController {
  public:
    using ColourMap = std::map<std::string, std::string>;

    LookController(platform::Component& host, Outfit& outfit, Panels& panels,
                   ItemUnlocking& unlocking)
        : host_(host), outfit_(outfit), panels_(panels), unlocking_(unlocking) {}

    /// Item name to colour name, as shown now; unset: no colours.
    std::function<ColourMap()> currentColours;
    /// Gives an item a colour; an empty colour is the art's own.
    std::function<void(const std::string& item, const std::string& colour)> setColour;
    /// After every change of what undo and redo can do.
    std::function<void()> onHistoryChanged;

    /// The catalogue as the scene has it (items, groups, essential slots, the default outfit),
    /// with the random-look rules and palettes of content/catalogue/manifest.json where it
    /// names the same items and groups. Built on first use.
    const Looks::LookCatalogue& Catalogue();
    /// Which items are locked now.
    Looks::LockState Locks();
    /// The worn items and the colours.
    Looks::Look Current() const;

    /// Runs `change` (a press, a tap-to-unequip, a reset) and keeps one step when it changed the
    /// look.
    void Record(const std::function<void()>& change);
    /// A colour choice made elsewhere: the colours before and after, with the items worn now.
    void RecordColourStep(const ColourMap& before, const ColourMap& after);

    /// Puts on a random look of unlocked items: one step.
    void RandomLook();
    void Undo();
    void Redo();
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    /// Puts `target` on as one step (a loaded look).
    void ApplyAsStep(const Looks::Look& target);
    /// The equip operations from the worn look to `target`; true when the outfit then wears
    /// exactly `target`.
    bool Apply(const Looks::Look& target);

    /// The random looks' generator, seeded from the engine's random numbers on first use.
    void Seed(uint64_t seed) { rng_ = Looks::LookRng(seed); }

    /// Undo and redo dimmed while there is nothing to undo or redo (the buttons' objects).
    void SetHistoryButtons(platform::SceneObject* undo, platform::SceneObject* redo);
    void RefreshHistoryButtons();

    const Looks::LookHistory& History() const { return history_; }

  private:
    Item* Template(const std::string& name);
    void IndexTemplates();
    void Changed();

    platform::Component& host_;
    Outfit& outfit_;
    Panels& panels_;
    ItemUnlocking& unlocking_;
    Looks::LookHistory history_;
    std::optional<Looks::LookCatalogue> catalogue_;
    std::map<std::string, platform::Ref<Item>> templates_;
    std::optional<Looks::LookRng> rng_;
    platform::Ref<platform::SceneObject> undoButton_, redoButton_;
};

}  // namespace Quarn::SlotDecorator
