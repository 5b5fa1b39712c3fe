/*
 * Runs the saved looks panel: it draws the slots and saves, loads or deletes the look of the
 * selected one. A slot press sets selected_, which those actions work on; slots count from 1, and
 * 0 means none is chosen. Replacing and deleting first ask a question, and pending_ holds the
 * action until OnQuestionAnswered runs it, while loading and saving into an empty slot happen at
 * once. The store is opened on first use and is null without a data folder, so its users test for
 * that. Looks are read and worn through the look controller, which makes a load one undo step.
 */
#include "game/looks_screen/looks_panel.h"

#include <SDL.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/picture_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

// The slot's picture and label: its first image child and its first text child.
UiImage* ThumbnailOf(SceneObject& slot) {
    // Only children are searched, so the slot's own UiImage, which Refresh uses as the frame, is
    // not returned.
    for (SceneObject* child : slot.Children())
        if (auto* image = child->GetComponent<UiImage>()) return image;
    return nullptr;
}

UiText* LabelOf(SceneObject& slot) {
    for (SceneObject* child : slot.Children())
        if (auto* text = child->GetComponent<UiText>()) return text;
    return nullptr;
}

}  // namespace

// A missing data folder is not remembered, so the next call looks again. Once made, the store is
// kept and the pointer stays valid.
Looks::LookStore* LooksPanel::Store() {
    if (!store_) {
        const std::string& dir = host_.GetEngine().Config().dataDir;
        if (dir.empty()) return nullptr;
        store_.emplace(dir);
    }
    return &*store_;
}

bool LooksPanel::IsOpen() const {
    return popupLooks && popupLooks->ActiveSelf();
}

std::string LooksPanel::Message() const {
    return message_;
}

// Gathers every problem instead of stopping at the first. A scene with neither popup nor slots
// passes, as it simply has no panel. Indices in the messages count from 0, so lookSlots[0] is slot
// 1.
Result<> LooksPanel::Check(const std::string& where) const {
    Result<> out;
    if (!popupLooks) {
        if (!lookSlots.empty())
            out.Add("lookSlots are set in " + where +
                    " but popupLooks is not: no panel shows them");
        return out;
    }
    if (lookSlots.size() != static_cast<size_t>(Looks::kLookSlots))
        out.Add("lookSlots of " + where + " holds " + std::to_string(lookSlots.size()) +
                " objects; the saved looks panel has " + std::to_string(Looks::kLookSlots) +
                " slots");
    for (size_t k = 0; k < lookSlots.size(); ++k) {
        const SceneObject* slot = lookSlots[k].Get();
        const std::string which = "lookSlots[" + std::to_string(k) + "] of " + where;
        if (!slot)
            out.Add(which + " is not set: that slot cannot be chosen");
        else if (!slot->GetComponent<UiButton>())
            out.Add(which + " (" + slot->Path() + ") has no UiButton: that slot cannot be chosen");
    }
    return out;
}

void LooksPanel::Hide() {
    if (popupLooks) popupLooks->SetActive(false);
    if (popupLookQuestion) popupLookQuestion->SetActive(false);
    // Drops an unanswered question, so an answer arriving later does nothing. selected_ is kept,
    // and Open names that slot again.
    pending_ = Pending::None;
}

void LooksPanel::Open() {
    if (!popupLooks) {
        Log::Error("[Looks] popupLooks is not set on " + host_.Object().Path() +
                   "; the saved looks cannot open");
        return;
    }
    popupLooks->SetActive(true);
    if (popupLookQuestion) popupLookQuestion->SetActive(false);
    pending_ = Pending::None;
    Refresh();
    Say(selected_ ? "Slot " + std::to_string(selected_) : std::string("Choose a slot"));
}

void LooksPanel::Close() {
    Hide();
}

void LooksPanel::Say(const std::string& text) {
    // Kept even when the scene has no text object, so Message() still returns the latest text.
    message_ = text;
    if (UiText* t = txtLookMessage.Get()) t->SetText(text);
}

void LooksPanel::Ask(const std::string& text, Pending pending) {
    // Must be set before the question is shown: without a question popup the answer is given at
    // once below, and it reads pending_.
    pending_ = pending;
    if (UiText* t = txtLookQuestion.Get()) t->SetText(text);
    if (popupLookQuestion)
        popupLookQuestion->SetActive(true);
    else
        OnQuestionAnswered(true);  // nobody to ask: a scene without the question just does it
}

void LooksPanel::Refresh() {
    Looks::LookStore* store = Store();
    for (size_t k = 0; k < lookSlots.size(); ++k) {
        SceneObject* slot = lookSlots[k].Get();
        if (!slot) continue;
        const int n = static_cast<int>(k) + 1;
        // Without a store every slot shows as empty. The range test keeps objects beyond the last
        // slot from being looked up.
        const bool has = store && n <= Looks::kLookSlots && store->Has(n);
        if (UiImage* frame = slot->GetComponent<UiImage>()) {
            const SpritePtr& sprite = n == selected_ ? slotSelectedSprite : slotSprite;
            if (sprite) frame->SetSprite(sprite);
        }
        if (UiImage* picture = ThumbnailOf(*slot)) {
            // Dropped first: the picture file may be new under the same name, and the image
            // cache keeps a file's pixels while a sprite of it lives.
            picture->SetSprite(nullptr);
            const std::string path = store ? store->ThumbnailPath(n) : std::string();
            std::error_code ec;
            // Needs both a saved look and its picture file, so a picture left without a look is
            // not shown, and a look saved without drawing has none.
            if (has && std::filesystem::is_regular_file(path, ec))
                picture->SetSprite(
                    Sprite::FromFile(path, "looks/look_" + std::to_string(n) + ".png"));
            // A slot without a picture has its image object switched off.
            picture->Object().SetActive(picture->GetSprite() != nullptr);
        }
        if (UiText* label = LabelOf(*slot))
            label->SetText(has ? std::to_string(n) : std::to_string(n) + " empty");
    }
}

void LooksPanel::OnSlotPressed(SceneObject* slotObject) {
    for (size_t k = 0; k < lookSlots.size() && k < static_cast<size_t>(Looks::kLookSlots); ++k) {
        // The null test matters because an unset entry would otherwise match a null slotObject and
        // be selected.
        if (lookSlots[k].Get() != slotObject || !slotObject) continue;
        selected_ = static_cast<int>(k) + 1;
        Refresh();
        Looks::LookStore* store = Store();
        Say(store && store->Has(selected_)
                ? "Slot " + std::to_string(selected_) + ": Load wears it"
                : "Slot " + std::to_string(selected_) + " is empty: Save keeps the look here");
        return;
    }
}

void LooksPanel::Save() {
    if (!selected_) return Say("Choose a slot first");
    Looks::LookStore* store = Store();
    if (!store) return Say("Looks cannot be kept: there is no data folder");
    // Only an occupied slot asks first; the saving then happens in OnQuestionAnswered.
    if (store->Has(selected_))
        return Ask("Replace the look in slot " + std::to_string(selected_) + "?", Pending::Replace);
    SaveNow(selected_);
}

void LooksPanel::SaveNow(int slot) {
    Looks::LookStore* store = Store();
    if (!store) return;
    Result<> saved = store->Save(slot, looks_.Current());
    if (!saved) {
        Log::Error("[Looks] " + saved.error());
        return Say("The look could not be saved");
    }
    // Runs only after the look itself is saved, so a failed save leaves the picture file alone. It
    // comes before Refresh, which reads the new picture from disk.
    WriteThumbnail(slot);
    Log::Info("[Looks] saved the look in " + store->FilePath(slot));
    Refresh();
    Say("Saved in slot " + std::to_string(slot));
}

void LooksPanel::WriteThumbnail(int slot) {
    Renderer* renderer = host_.GetEngine().GetModule<Renderer>();
    if (!renderer) return;  // a run without drawing keeps looks without pictures
    // The figure and backdrop only: no UI, no ads.
    SurfacePtr frame = renderer->Capture(1, false, false);
    // A zero width would also divide by zero in the height below.
    if (!frame || frame->w <= 0) return;
    // Shrinks in proportion and does not enlarge. If w is 200 for a frame of 1000 by 1500, h is
    // 1500 * 200 / 1000 = 300; dividing before multiplying would give 0. A very flat frame still
    // gets one row.
    const int w = std::min(kThumbnailWidth, frame->w);
    const int h = std::max(1, frame->h * w / frame->w);
    // Takes the frame's pixel format because SDL_SoftStretchLinear refuses surfaces of differing
    // formats.
    SurfacePtr small(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, frame->format->format));
    if (!small || SDL_SoftStretchLinear(frame.get(), nullptr, small.get(), nullptr) != 0) {
        Log::Warning(std::string("[Looks] the look's picture could not be made: ") +
                     SDL_GetError());
        return;
    }
    // Relies on the caller having found a store, as SaveNow does.
    const std::string path = Store()->ThumbnailPath(slot);
    // A failure here is only logged: the look is already saved and stays usable without a picture.
    if (Result<> written = WritePictureFile(path, small.get(), PictureFormat::Png, 0); !written)
        Log::Warning("[Looks] " + written.error());
}

void LooksPanel::Load() {
    if (!selected_) return Say("Choose a slot first");
    Looks::LookStore* store = Store();
    if (!store || !store->Has(selected_))
        return Say("Slot " + std::to_string(selected_) + " is empty");
    auto loaded = store->Load(selected_, looks_.Catalogue(), looks_.Locks());
    // Two outcomes are told apart: a failed result means the look could not be read, while a good
    // result holding nothing means the slot is empty.
    if (!loaded) {
        Log::Error("[Looks] " + loaded.error());
        Refresh();
        return Say("The look in slot " + std::to_string(selected_) + " could not be read");
    }
    if (!*loaded) return Say("Slot " + std::to_string(selected_) + " is empty");
    const Looks::LoadedLook& look = **loaded;
    // Recorded as a step, so undo brings back what was worn before the load.
    looks_.ApplyAsStep(Looks::KeepOtherColours(look.look, looks_.Current()));
    Log::Info("[Looks] wearing the look of " + store->FilePath(selected_));
    const std::string notice = look.Notice(store->FilePath(selected_));
    if (notice.empty()) return Close();
    // What was left off stays in view until the player closes the panel.
    Log::Warning("[Looks] " + notice);
    Say(notice);
}

void LooksPanel::Delete() {
    if (!selected_) return Say("Choose a slot first");
    Looks::LookStore* store = Store();
    if (!store || !store->Has(selected_))
        return Say("Slot " + std::to_string(selected_) + " is empty");
    Ask("Delete the look in slot " + std::to_string(selected_) + "?", Pending::Delete);
}

void LooksPanel::OnQuestionAnswered(bool yes) {
    if (popupLookQuestion) popupLookQuestion->SetActive(false);
    const Pending pending = pending_;
    // Cleared before acting, so a second answer to the same question finds None and changes
    // nothing.
    pending_ = Pending::None;
    if (!yes || !selected_) return;
    if (pending == Pending::Replace) return SaveNow(selected_);
    if (pending != Pending::Delete) return;
    Looks::LookStore* store = Store();
    if (!store) return;
    if (Result<> gone = store->Delete(selected_); !gone) {
        Log::Error("[Looks] " + gone.error());
        return Say("The look could not be deleted");
    }
    Log::Info("[Looks] deleted " + store->FilePath(selected_));
    // The slot loses its picture even if the picture file is still there, because Refresh shows
    // one only beside a saved look.
    Refresh();
    Say("Slot " + std::to_string(selected_) + " is empty now");
}

}  // namespace Quarn::SlotDecorator
