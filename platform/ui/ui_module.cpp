/*
 * Keeps per-engine lists of event systems and hit testers, and answers where an object shows on
 * screen. Of creates the module on first use, and its constructor hands the engine the rectangle
 * lookup. The lists hold Ref handles, so a destroyed component leaves a dead entry that the next
 * add or remove sweeps out.
 */
#include "platform/ui/ui_module.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/events.h"

namespace platform {

UiModule& UiModule::Of(Engine& engine) {
    if (auto* m = engine.GetModule<UiModule>()) return *m;
    return *static_cast<UiModule*>(engine.AddModule(std::make_unique<UiModule>(engine)));
}

UiModule::UiModule(Engine& engine) {
    // Providers live in the engine; this one holds nothing that can go stale.
    engine.AddScreenRectProvider([](const SceneObject& o) -> std::optional<Rect> {
        if (!o.ActiveInHierarchy()) return std::nullopt;
        Canvas* canvas = Canvas::Of(o);
        if (!canvas || !canvas->IsActiveAndEnabled()) return std::nullopt;
        return canvas->VisibleScreenRect(o);
    });
}

namespace {
// Adding an item already listed keeps its old place, so order follows the first add since its last
// removal.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}
template <class T>
void RemoveOne(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Raw() == item; });
}
// Returns a fresh vector of raw pointers, skipping dead and disabled entries; use it at once,
// since it keeps nothing alive.
template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    for (auto& r : list)
        if (T* t = r.Get(); t && t->IsActiveAndEnabled()) out.push_back(t);
    return out;
}
}  // namespace

void UiModule::AddEvents(UiEvents* e) {
    AddOnce(events_, e);
}
void UiModule::RemoveEvents(UiEvents* e) {
    RemoveOne(events_, e);
}
std::vector<UiEvents*> UiModule::EventSystems() const {
    return Live(events_);
}

void UiModule::AddHitTester(UiHitTester* t) {
    AddOnce(testers_, t);
}
void UiModule::RemoveHitTester(UiHitTester* t) {
    RemoveOne(testers_, t);
}
std::vector<UiHitTester*> UiModule::HitTesters() const {
    return Live(testers_);
}

}  // namespace platform
