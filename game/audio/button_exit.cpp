#include "game/audio/button_exit.h"

#include "platform/services/services.h"
#include "platform/ui/button.h"

namespace Quarn {

using namespace platform;

void ButtonExit::Describe(FieldTable<ButtonExit>& t) {
    t.Requires<UiButton>();
}

void ButtonExit::OnAwake() {
    // A plain lookup: a missing button is reported by --check, not at every start.
    if (UiButton* button = GetComponent<UiButton>()) {
        Engine* engine = &GetEngine();
        button->AddListener([engine] { engine->Quit(); });
    }
    if (GetEngine().GetServices().IsIOS()) Object().SetActive(false);
}

}  // namespace Quarn
