#pragma once
// Replay files: JSON Lines, one input event a line, in frame order:
//
//   {"frame": 3, "kind": "mouse_down", "x": 360, "y": 200}
//   {"frame": 4, "kind": "mouse_up", "x": 360, "y": 200}
//   {"frame": 9, "kind": "click_object", "object": "/Canvas/Button"}
//
// x and y are pixels from the top left of the game screen, as measured on a screenshot, so a
// file stays valid whatever the window's size. The same format is what recording writes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/input/keys.h"

namespace platform {

enum class ReplayKind {
    MouseMove,    // x, y
    MouseDown,    // x, y (the primary button)
    MouseUp,      // x, y
    MouseWheel,   // dx, dy in wheel steps, dy positive away from the user
    TouchBegin,   // id, x, y
    TouchMove,    // id, x, y
    TouchEnd,     // id, x, y
    TouchCancel,  // id, x, y
    KeyDown,      // key
    KeyUp,        // key
    ClickObject,  // object: a path ("/Canvas/Button") or a name; down this frame, up the next
};

struct ReplayEvent {
    uint64_t frame = 0;  // the frame it happens in (the first frame is 1)
    ReplayKind kind = ReplayKind::MouseMove;
    float x = 0, y = 0;  // picture pixels: top-left origin, y down
    float dx = 0, dy = 0;
    int id = 0;  // finger id
    Key key = Key::Unknown;
    std::string object;
    std::string source;  // "file:line" for messages; empty for events made in code
};

/// The kind's name in files ("mouse_down"), and back; false for an unknown name.
const char* ReplayKindName(ReplayKind kind);
bool ReplayKindFromName(std::string_view name, ReplayKind& out);

/// One line into an event; a failure says what is wrong (no file or line number).
Result<ReplayEvent> ParseReplayLine(std::string_view line);
/// One event as a line, without the line break; numbers round-trip exactly.
std::string FormatReplayLine(const ReplayEvent& event);

/// A whole file. Blank lines are skipped. Every bad line gives one error, "path:line: what is
/// wrong"; if there is any, no event comes back, so that nothing runs.
Result<std::vector<ReplayEvent>> LoadReplayFile(const std::string& path);

}  // namespace platform
