#pragma once
// How the simulated ad service behaves, from a JSON file (content/settings/ad_simulator.json by
// default, or the program's --ads FILE) or set from code by tests. Every key is optional; a
// missing one keeps the default below:
//
//   {
//     "startup":      {"outcome": "success", "seconds": 1},      // or "failure", "silence"
//     "banner":       {"loadSeconds": 0.5, "loadFails": false},
//     "interstitial": {"loadSeconds": 1, "loadFails": false, "countdownSeconds": 5,
//                      "firstAfterSeconds": 0, "minSecondsBetween": 0},
//     "rewarded":     {"loadSeconds": 1, "loadFails": false, "countdownSeconds": 5,
//                      "outcome": "reward"}                      // or "closedEarly"
//   }
//
// Seconds are game time. A shown ad counts down its countdownSeconds; without a window it
// then closes itself. A rewarded showing with "reward" grants the reward when its countdown
// ends; with "closedEarly" it closes itself halfway through, without the reward.
//
// Pacing, as a mediation service caps what it shows: no interstitial in the first
// firstAfterSeconds of the session, and at least minSecondsBetween from one interstitial's
// showing to the next. While paced, a loaded interstitial reads as not ready and a show
// request is refused.
#include <string>

#include "platform/core/result.h"

namespace platform::ads {

enum class StartupOutcome { Success, Failure, Silence };
enum class RewardOutcome { Reward, ClosedEarly };

struct LoadBehaviour {
    double loadSeconds = 1;
    bool loadFails = false;
};

struct SimulatorSettings {
    StartupOutcome startup = StartupOutcome::Success;
    double startupSeconds = 1;
    LoadBehaviour banner{0.5, false};
    LoadBehaviour interstitial;
    LoadBehaviour rewarded;
    double interstitialCountdownSeconds = 5;
    double interstitialFirstAfterSeconds = 0;
    double interstitialMinSecondsBetween = 0;
    double rewardedCountdownSeconds = 5;
    RewardOutcome rewardOutcome = RewardOutcome::Reward;
};

/// Where the program looks when no file is named: relative to the content folder.
inline constexpr const char* kDefaultSimulatorSettingsPath = "settings/ad_simulator.json";

/// Reads settings from a file over `out`. Any problem (no file, broken JSON, an unknown key, a
/// value of the wrong kind or out of range) is a failure naming the file and what is wrong, and
/// leaves `out` as it was.
Result<> LoadSimulatorSettings(const std::string& path, SimulatorSettings& out);
/// The same from JSON text; `source` names it in errors.
Result<> ParseSimulatorSettings(const std::string& text, const std::string& source,
                                SimulatorSettings& out);

/// The program's choice: the file named by --ads (which must exist) or, when none is named,
/// the default file in the content folder if there is one (none: the defaults).
Result<> ResolveSimulatorSettings(const std::string& contentDir, const std::string& adsFlag,
                                  SimulatorSettings& out);

}  // namespace platform::ads
