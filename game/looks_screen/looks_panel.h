#pragma once
// The saved looks panel: eight slots with a picture of the figure each, and Save, Load and
// Delete for the slot chosen. Replacing or deleting a look asks first. Looks are files of
// their own beside the save file (LookStore); loading one is one undo step.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/looks/look_files.h"
#include "game/looks_screen/look_controller.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/render/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/visual.h"

namespace platform {
class Component;
class SceneObject;
}  // namespace platform

namespace Quarn::SlotDecorator {

class LooksPanel {
  public:
    /// A thumbnail's width in pixels; its height follows the screen's shape.
    static constexpr int kThumbnailWidth = 180;

    LooksPanel(platform::Component& host, LookController& looks) : host_(host), looks_(looks) {}

    void Open();
    void Close();
    /// Chooses the slot shown by that object (one of lookSlots); any other is ignored.
    void OnSlotPressed(platform::SceneObject* slotObject);
    /// Into the chosen slot; a slot holding a look asks first.
    void Save();
    /// The chosen slot's look, as one undo step; what could not be worn is said in the panel.
    void Load();
    /// Asks, then removes the chosen slot's look and picture.
    void Delete();
    void OnQuestionAnswered(bool yes);
    /// Start-up: the panel and its question start closed.
    void Hide();
    /// For a scene that was not started: the slots of a panel that is set, each a button; one
    /// line per problem, naming `where` (the decorator).
    platform::Result<> Check(const std::string& where) const;

    int SelectedSlot() const { return selected_; }
    bool IsOpen() const;
    /// The text the panel shows now.
    std::string Message() const;
    /// The data folder's looks (empty without a data folder).
    Looks::LookStore* Store();

    // Set by the scene's author.
    platform::Ref<platform::SceneObject> popupLooks;
    std::vector<platform::Ref<platform::SceneObject>> lookSlots;  // slot 1 first
    platform::Ref<platform::SceneObject> popupLookQuestion;
    platform::Ref<platform::UiText> txtLookMessage;
    platform::Ref<platform::UiText> txtLookQuestion;
    platform::SpritePtr slotSprite;          // a slot as drawn
    platform::SpritePtr slotSelectedSprite;  // the chosen slot

  private:
    enum class Pending { None, Replace, Delete };
    void SaveNow(int slot);
    void WriteThumbnail(int slot);
    void Refresh();
    void Say(const std::string& text);
    void Ask(const std::string& text, Pending pending);

    platform::Component& host_;
    LookController& looks_;
    std::optional<Looks::LookStore> store_;
    int selected_ = 0;  // 1..kLookSlots; 0: none
    Pending pending_ = Pending::None;
    std::string message_;
};

}  // namespace Quarn::SlotDecorator
