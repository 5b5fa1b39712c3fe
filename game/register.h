#pragma once
// Makes the game's component kinds nameable in scene files.

namespace game {

void RegisterGameComponents();

}  // namespace game
