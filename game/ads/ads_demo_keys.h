#pragma once
// A developer's driver for the ads demo scene: keys ask AdManager for ads, so the simulated
// ads can be watched in a window without any game screen around them.
//   B banner, H hide banner, I interstitial, O interstitial once per round, N new round,
//   R rewarded, F rewarded or else interstitial
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

class AdsDemoKeys : public platform::Component {
    PLATFORM_COMPONENT(AdsDemoKeys, platform::Component)

  protected:
    void OnStart() override;
    void OnUpdate() override;
};
