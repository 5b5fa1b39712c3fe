#pragma once
// Input: touches with phases, the primary mouse button, the wheel and keys, read once a frame.
// Sources, applied in this order at the start of each frame:
//   - what the previous frame left over (a click_object's release, a touch that began and ended
//     in one frame: its end is reported a frame later so that its beginning is seen),
//   - SDL events, polled here in window mode or handed to HandleSdlEvent,
//   - replay events whose frame has come.
// Every applied event can be recorded in the replay format, so a session seen in a window can
// be replayed headless. Positions are screen pixels: origin bottom left, y up, z 0.
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/keys.h"
#include "platform/input/replay.h"
#include "platform/loop/engine.h"

union SDL_Event;

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vec3 position;
    Vec3 delta;  // movement since the previous frame (since it began, in its first frame)
    TouchPhase phase = TouchPhase::Began;
};

struct InputOptions {
    bool pollSdl = false;    // window mode: this module owns SDL_PollEvent
    std::string replayPath;  // events from this JSON Lines file
    std::string recordPath;  // every applied event is written here
};

class Input : public EngineModule {
  public:
    explicit Input(Engine& engine, bool pollSdl = false);
    ~Input() override;

    /// Adds an input module set up from `options`. A bad replay file (every problem is listed)
    /// or a record file that cannot be written is a failure and adds nothing.
    static Result<Input*> Install(Engine& engine, const InputOptions& options);
    /// The engine's input module. If none was installed a headless one is added; install it
    /// before the first frame (as the program does) so that it reads input before other modules.
    static Input& Of(Engine& engine);

    // --- this frame's state ---
    const std::vector<Touch>& Touches() const {
        return hiddenFingers_.empty() ? touches_ : visibleTouches_;
    }
    /// The touch with this finger id this frame (the one still down, if it ended and began
    /// again); nullptr if none.
    const Touch* FindTouch(int fingerId) const;
    bool MouseWentDown() const { return mouseWentDown_ && !mouseHidden_; }
    bool MouseHeld() const { return mouseHeld_ && !mouseHidden_; }
    bool MouseWentUp() const { return mouseWentUp_ && !mouseHidden_; }
    Vec3 MousePosition() const { return mousePosition_; }
    /// Wheel steps this frame; y positive away from the user.
    Vec2 WheelDelta() const { return pointerBlocked_ ? Vec2{} : wheel_; }
    bool KeyWentDown(Key key) const { return Bit(keysDown_, key); }
    bool KeyHeld(Key key) const { return Bit(keysHeld_, key); }
    bool KeyWentUp(Key key) const { return Bit(keysUp_, key); }

    // --- SDL ---
    /// Forwards the event to every listener, turns SDL_QUIT into Engine::Quit, and queues what
    /// it means as input for the next frame's start (or this frame's, while polling).
    void HandleSdlEvent(const SDL_Event& event);
    /// Listeners see every SDL event this module reads (window resize, expose, ...); returns an
    /// id for RemoveEventListener.
    int AddEventListener(std::function<void(const SDL_Event&)> listener);
    void RemoveEventListener(int id);

    // --- replay ---
    /// Reads a replay file; see LoadReplayFile.
    static Result<std::vector<ReplayEvent>> LoadReplay(const std::string& path);
    /// Adds events to the queue, kept in frame order (events of one frame keep their order).
    void AddReplay(std::vector<ReplayEvent> events);
    /// One event. Frame 0 means the next frame; a frame already past runs in the next one.
    void Push(ReplayEvent event);
    size_t PendingReplayCount() const { return replay_.size(); }

    // --- recording ---
    /// Writes every applied event to `path` (replaced), flushed line by line.
    Result<> StartRecording(const std::string& path);
    void StopRecording();
    bool Recording() const { return record_ != nullptr; }

    // --- pointer blocking ---
    /// For an overlay that covers the game (a shown ad). While blocked, a press that begins is
    /// hidden from the readers above for its whole life, also if the block ends before it
    /// lifts, and the wheel reads zero. A press already down when the block starts keeps
    /// reporting, so that its end is seen. Keys and the mouse position are not affected.
    void SetPointerBlocked(bool blocked) { pointerBlocked_ = blocked; }
    bool PointerBlocked() const { return pointerBlocked_; }
    /// The pointer as it is, hidden presses included: what the blocking overlay reads.
    const std::vector<Touch>& UnblockedTouches() const { return touches_; }
    bool UnblockedMouseWentUp() const { return mouseWentUp_; }

    void BeginFrame(Engine& engine) override;

  private:
    using KeyBits = std::bitset<static_cast<size_t>(Key::Count)>;
    static bool Bit(const KeyBits& bits, Key key) { return bits.test(static_cast<size_t>(key)); }

    // One event on its way into the state: positions already in screen pixels.
    struct Pending {
        ReplayKind kind = ReplayKind::MouseMove;
        Vec3 position;
        Vec2 wheel;
        int fingerId = 0;
        std::optional<std::pair<int64_t, int64_t>> deviceFinger;  // SDL touch and finger id
        Key key = Key::Unknown;
        std::string object;
        std::string source;           // for messages
        bool atLastPosition = false;  // a touch cancelled where it is (the window lost focus)
        bool cancelDeviceTouches = false;
    };

    void Age();
    void Apply(Pending& p);
    void ApplyTouch(Pending& p);
    void ClickObject(const Pending& p);
    void Record(const Pending& p);
    void Warn(const Pending& p, const std::string& text) const;
    Touch* ActiveTouch(int fingerId);
    int FreeFingerId() const;
    Vec3 FingerToScreen(float nx, float ny, uint32_t windowId) const;
    Pending FromReplay(const ReplayEvent& e) const;

    Engine& engine_;
    bool pollSdl_;

    std::vector<Touch> touches_;
    std::vector<int> endingNextFrame_;  // touches whose end waits for the next frame
    bool mouseWentDown_ = false, mouseHeld_ = false, mouseWentUp_ = false;
    Vec3 mousePosition_;
    Vec2 wheel_;
    KeyBits keysDown_, keysHeld_, keysUp_;

    std::vector<Pending> sdlQueue_;
    std::vector<Pending> nextFrame_;
    std::deque<ReplayEvent> replay_;
    std::map<std::pair<int64_t, int64_t>, int> deviceFingers_;

    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
    int nextListenerId_ = 1;

    std::FILE* record_ = nullptr;
    std::string recordPath_;

    // Pointer blocking: presses that began while blocked, and the touches without them.
    void ForgetLiftedHiddenPresses();
    void HideBlockedPresses();
    bool pointerBlocked_ = false;
    bool mouseHidden_ = false;
    std::vector<int> hiddenFingers_;
    std::vector<Touch> visibleTouches_;
};

}  // namespace platform
