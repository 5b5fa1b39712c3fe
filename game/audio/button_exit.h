#pragma once
// ButtonExit: makes the UI button on its object quit the application. On iOS, where apps do
// not quit themselves, the button's object is switched off at start-up; the listener is added
// on every platform all the same.
#include "game/framework/checked_behaviour.h"

namespace Quarn {

class ButtonExit : public CheckedBehaviour {
    PLATFORM_COMPONENT(ButtonExit, CheckedBehaviour)
    static void Describe(platform::FieldTable<ButtonExit>& t);

  protected:
    void OnAwake() override;
};

}  // namespace Quarn
