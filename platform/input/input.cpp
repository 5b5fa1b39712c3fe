/*
 * Gathers input from what the last frame left over, SDL and a replay queue, and turns it into one
 * state that readers can query for the whole frame. BeginFrame drives it: Age clears what lasts a
 * single frame, then events from each source become Pending records and go through Apply, which
 * changes the state and writes the record file. Positions are converted to screen pixels before
 * Apply, so the later steps don't care where an event came from. Pointer blocking runs last, as a
 * filter over the finished state. An end that would hide its own beginning is put in nextFrame_
 * and applied at the start of the following frame.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace platform {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

namespace {
// Finished touches stay in touches_ until the next Age, so code that wants fingers still down has
// to filter with this.
bool IsOver(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}
}  // namespace

Input::Input(Engine& engine, bool pollSdl) : engine_(engine), pollSdl_(pollSdl) {}

Input::~Input() {
    StopRecording();
}

// The replay is loaded before the record file is opened, because opening truncates it: a bad
// replay leaves an existing recording untouched. The engine receives the module only after both
// steps have succeeded.
Result<Input*> Input::Install(Engine& engine, const InputOptions& options) {
    if (engine.GetModule<Input>()) return Fail("[input] an input module is already installed");
    std::vector<ReplayEvent> events;
    if (!options.replayPath.empty()) {
        Result<std::vector<ReplayEvent>> loaded = LoadReplay(options.replayPath);
        if (!loaded) {
            std::vector<std::string> errors;
            for (auto& e : loaded.errors()) errors.push_back("[input] " + e);
            return Fail(std::move(errors));
        }
        events = std::move(loaded).value();
    }
    auto input = std::make_unique<Input>(engine, options.pollSdl);
    if (!options.recordPath.empty())
        if (Result<> recording = input->StartRecording(options.recordPath); !recording)
            return Fail("[input] " + recording.error());
    if (!options.replayPath.empty())
        Log::Info("[input] replaying " + std::to_string(events.size()) + " events from " +
                  options.replayPath);
    input->AddReplay(std::move(events));
    return static_cast<Input*>(engine.AddModule(std::move(input)));
}

Input& Input::Of(Engine& engine) {
    if (auto* input = engine.GetModule<Input>()) return *input;
    Log::Info("[input] no input module was installed; added one that reads pushed events only");
    return *static_cast<Input*>(engine.AddModule(std::make_unique<Input>(engine)));
}

const Touch* Input::FindTouch(int fingerId) const {
    // A finger may end and begin again in one frame: the one still down comes first.
    const Touch* over = nullptr;
    // Goes through Touches(), so a finger hidden by pointer blocking is not found here either.
    for (auto& t : Touches())
        if (t.fingerId == fingerId) {
            if (!IsOver(t.phase)) return &t;
            over = &t;
        }
    return over;
}

// --- sources -------------------------------------------------------------------------------

int Input::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    // Ids count up and are not handed out again, so removing an id twice cannot remove someone
    // else's listener.
    int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Input::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    // A copy, so that a listener may add or remove listeners.
    auto listeners = listeners_;
    // Because the loop runs over the copy, a listener removed during this event is still called
    // for it, and one added now first hears the next event.
    for (auto& [id, listener] : listeners) listener(e);

    const ScreenMapping& screen = engine_.Screen();
    Pending p;
    switch (e.type) {
        case SDL_QUIT:
            engine_.Quit();
            return;
        case SDL_MOUSEMOTION:
            // SDL also turns touches into mouse events; a touch is reported once, as a touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            p.kind = ReplayKind::MouseMove;
            // Converted on arrival, so a change of the screen mapping before the queue is applied
            // does not move this event.
            p.position = screen.WindowToScreen(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            p.kind = e.type == SDL_MOUSEBUTTONDOWN ? ReplayKind::MouseDown : ReplayKind::MouseUp;
            p.position = screen.WindowToScreen(float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // SDL negates the wheel values when the direction is flipped. Multiplying by -1 undoes
            // that: a flipped preciseY of -1 becomes 1, away from the user.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            p.kind = ReplayKind::MouseWheel;
            p.wheel = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            p.kind = e.type == SDL_FINGERDOWN ? ReplayKind::TouchBegin
                     : e.type == SDL_FINGERUP ? ReplayKind::TouchEnd
                                              : ReplayKind::TouchMove;
            // SDL's finger id only has meaning together with its touch device, so the pair is the
            // key. ApplyTouch swaps it for a small id.
            p.deviceFinger = std::pair<int64_t, int64_t>(e.tfinger.touchId, e.tfinger.fingerId);
            p.position = FingerToScreen(e.tfinger.x, e.tfinger.y, e.tfinger.windowID);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;
            p.kind = e.type == SDL_KEYDOWN ? ReplayKind::KeyDown : ReplayKind::KeyUp;
            p.key = KeyFromSdl(e.key.keysym.sym);
            if (p.key == Key::Unknown) return;
            break;
        case SDL_WINDOWEVENT:
            // Fingers lifted while another window has focus never report; as on a phone that
            // is interrupted, the touches are cancelled.
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            p.kind = ReplayKind::TouchCancel;
            // One event stands for all device fingers. ApplyTouch expands it into a cancel for
            // each finger known at the time it is applied, including those begun earlier in the
            // same queue.
            p.cancelDeviceTouches = true;
            break;
        default:
            return;
    }
    sdlQueue_.push_back(std::move(p));
}

// SDL gives finger positions as fractions of the window, so they are scaled to window pixels first
// and then mapped. With a 720 by 1280 window, scale 1 and no offsets, (0.5, 0.25) is window (360,
// 320) and screen (360, 960).
Vec3 Input::FingerToScreen(float nx, float ny, uint32_t windowId) const {
    const ScreenMapping& s = engine_.Screen();
    SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(windowId) : nullptr;
    float w, h;
    if (window) {
        int iw = 0, ih = 0;
        SDL_GetWindowSize(window, &iw, &ih);
        w = float(iw);
        h = float(ih);
    } else {
        // No window to ask (synthetic events): the screen centred in its letterbox.
        w = 2 * s.offsetX + float(s.width) * s.scale;
        // Equal bars on both sides are assumed. With width 720, scale 0.5 and offsetX 100, w is
        // 200 + 360 = 560, so 0.5 lands on window x 280, which maps back to screen x 360, the
        // middle.
        h = 2 * s.offsetY + float(s.height) * s.scale;
    }
    return s.WindowToScreen(nx * w, ny * h);
}

Result<std::vector<ReplayEvent>> Input::LoadReplay(const std::string& path) {
    return LoadReplayFile(path);
}

void Input::AddReplay(std::vector<ReplayEvent> events) {
    for (auto& e : events) Push(std::move(e));
}

void Input::Push(ReplayEvent e) {
    // The current frame counts as past, since its input may already have been read. With
    // frameCount at 10, an event for frame 0 goes silently to 11, while one for frame 7 or 10 goes
    // to 11 with a warning.
    uint64_t next = engine_.Time().frameCount + 1;
    if (e.frame == 0) {
        e.frame = next;
    } else if (e.frame < next) {
        Log::Warning("[input] " + (e.source.empty() ? std::string() : e.source + ": ") +
                     "an event for frame " + std::to_string(e.frame) +
                     " came after that frame; it happens in frame " + std::to_string(next));
        e.frame = next;
    }
    // upper_bound finds the place after events of the same frame, which keeps their order. Pushing
    // frame 7 into 5, 7, 7, 9 puts it just before the 9. BeginFrame relies on this sorting, as it
    // looks only at the front.
    auto at = std::upper_bound(replay_.begin(), replay_.end(), e.frame,
                               [](uint64_t f, const ReplayEvent& r) { return f < r.frame; });
    replay_.insert(at, std::move(e));
}

Input::Pending Input::FromReplay(const ReplayEvent& e) const {
    Pending p;
    p.kind = e.kind;
    // Replay positions are measured from the top left. They are converted when the event's turn
    // comes, with the screen size of that moment.
    p.position = engine_.Screen().PictureToScreen(e.x, e.y);
    p.wheel = {e.dx, e.dy};
    p.fingerId = e.id;
    p.key = e.key;
    p.object = e.object;
    p.source = e.source.empty() ? "frame " + std::to_string(e.frame) : e.source;
    return p;
}

// --- the frame -----------------------------------------------------------------------------

void Input::Age() {
    // A finished touch has been readable for one whole frame by now. The survivors become
    // Stationary with no delta, and this frame's events build on that.
    std::erase_if(touches_, [](const Touch& t) { return IsOver(t.phase); });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    // Must be empty before the carried ends are applied: ActiveTouch ignores the ids listed here,
    // so those ends would find no touch and be dropped.
    endingNextFrame_.clear();
    mouseWentDown_ = mouseWentUp_ = false;
    wheel_ = {};
    keysDown_.reset();
    keysUp_.reset();
}

void Input::BeginFrame(Engine& engine) {
    Age();
    ForgetLiftedHiddenPresses();
    auto carried = std::move(nextFrame_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly. Applying events
    // below may add new entries for the next frame.
    nextFrame_.clear();
    for (auto& p : carried) Apply(p);

    if (pollSdl_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleSdlEvent(e);
    }
    // Holds what the poll above has just queued as well as events handed to HandleSdlEvent since
    // the last frame.
    auto queued = std::move(sdlQueue_);
    sdlQueue_.clear();
    for (auto& p : queued) Apply(p);

    uint64_t frame = engine.Time().frameCount;
    while (!replay_.empty() && replay_.front().frame <= frame) {
        Pending p = FromReplay(replay_.front());
        replay_.pop_front();
        Apply(p);
    }
    // Has to follow every source, since it looks for presses that began anywhere in this frame.
    HideBlockedPresses();
}

// Touches and object clicks return early because they do their own recording. A click_object is
// recorded as the mouse press and release it causes, so the replayed recording does not need to
// find the object again.
void Input::Apply(Pending& p) {
    switch (p.kind) {
        case ReplayKind::MouseMove:
            mousePosition_ = p.position;
            break;
        case ReplayKind::MouseDown:
            mousePosition_ = p.position;
            // A second press while the button is held moves the position but makes no new edge.
            if (!mouseHeld_) mouseHeld_ = mouseWentDown_ = true;
            break;
        case ReplayKind::MouseUp:
            mousePosition_ = p.position;
            // A press and release within one frame leave both edges set and the button not held,
            // so readers of the edges still see the click.
            if (mouseHeld_) {
                mouseHeld_ = false;
                mouseWentUp_ = true;
            }
            break;
        case ReplayKind::MouseWheel:
            wheel_ = wheel_ + p.wheel;
            break;
        case ReplayKind::TouchBegin:
        case ReplayKind::TouchMove:
        case ReplayKind::TouchEnd:
        case ReplayKind::TouchCancel:
            return ApplyTouch(p);
        case ReplayKind::KeyDown:
            if (p.key == Key::Unknown) return;
            // Only a real change sets an edge, so repeated key-down events from a replay count
            // once.
            if (!KeyHeld(p.key)) {
                keysHeld_.set(size_t(p.key));
                keysDown_.set(size_t(p.key));
            }
            break;
        case ReplayKind::KeyUp:
            if (p.key == Key::Unknown) return;
            if (KeyHeld(p.key)) {
                keysHeld_.reset(size_t(p.key));
                keysUp_.set(size_t(p.key));
            }
            break;
        case ReplayKind::ClickObject:
            return ClickObject(p);
    }
    Record(p);
}

Touch* Input::ActiveTouch(int fingerId) {
    // A finger whose end is waiting already counts as lifted, so the same id may begin again in
    // this frame.
    if (std::count(endingNextFrame_.begin(), endingNextFrame_.end(), fingerId)) return nullptr;
    for (auto& t : touches_)
        if (t.fingerId == fingerId && !IsOver(t.phase)) return &t;
    return nullptr;
}

int Input::FreeFingerId() const {
    // The lowest id no touch of this frame and no finger still down uses, as phones number them.
    for (int id = 0;; ++id) {
        // Touches that ended this frame still occupy their id. With 0 just ended and 1 down, a new
        // finger gets 2; after the next Age, 0 is free again.
        bool used = std::any_of(touches_.begin(), touches_.end(),
                                [&](const Touch& t) { return t.fingerId == id; });
        for (auto& [finger, small] : deviceFingers_) used = used || small == id;
        if (!used) return id;
    }
}

void Input::ApplyTouch(Pending& p) {
    if (p.cancelDeviceTouches) {
        // The map is emptied first, so these fingers are forgotten even if their cancel is put off
        // to the next frame. The new events carry small ids and no device finger, and so skip the
        // lookup below.
        auto fingers = std::move(deviceFingers_);
        deviceFingers_.clear();
        for (auto& [finger, id] : fingers) {
            Pending c;
            c.kind = ReplayKind::TouchCancel;
            c.fingerId = id;
            c.atLastPosition = true;
            ApplyTouch(c);
        }
        return;
    }
    if (p.deviceFinger) {
        // Device events whose finger is unknown (down before we started) are dropped quietly.
        auto it = deviceFingers_.find(*p.deviceFinger);
        if (p.kind == ReplayKind::TouchBegin) {
            if (it != deviceFingers_.end()) return;
            p.fingerId = FreeFingerId();
            deviceFingers_[*p.deviceFinger] = p.fingerId;
        } else {
            if (it == deviceFingers_.end()) return;
            p.fingerId = it->second;
            if (p.kind != ReplayKind::TouchMove) deviceFingers_.erase(it);
        }
        // An end may be queued for the next frame, and its map entry is already erased. If the
        // device finger were still set, the lookup would then fail and the touch would never end.
        p.deviceFinger.reset();
    }

    Touch* t = ActiveTouch(p.fingerId);
    std::string id = std::to_string(p.fingerId);
    switch (p.kind) {
        case ReplayKind::TouchBegin:
            if (t) return Warn(p, "touch " + id + " began while it is already down; ignored");
            touches_.push_back({p.fingerId, p.position, {}, TouchPhase::Began});
            break;
        case ReplayKind::TouchMove:
            if (!t) return Warn(p, "touch " + id + " moved but it is not down; ignored");
            if (!(p.position == t->position)) {
                // Movement adds up over the frame: moves from x 10 to 14 and then to 20 give a
                // delta of 10.
                t->delta = t->delta + (p.position - t->position);
                t->position = p.position;
                // A touch that moves in its first frame stays Began, so readers don't miss its
                // start; the movement shows only in delta.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        default: {
            if (!t) return Warn(p, "touch " + id + " ended but it is not down; ignored");
            // Reported in the next frame, so that whoever reads touches sees it begin at all.
            if (t->phase == TouchPhase::Began) {
                endingNextFrame_.push_back(p.fingerId);
                // Not recorded yet. It is recorded when it is applied, so the file holds the frame
                // in which readers saw the end.
                nextFrame_.push_back(p);
                return;
            }
            // A focus-loss cancel brings no position of its own. Filling it in here keeps the
            // delta free of a jump and gives Record the right place.
            if (p.atLastPosition) p.position = t->position;
            t->delta = t->delta + (p.position - t->position);
            t->position = p.position;
            t->phase = p.kind == ReplayKind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
        }
    }
    Record(p);
}

void Input::ClickObject(const Pending& p) {
    std::string what = "\"" + p.object + "\"";
    auto fail = [&](const std::string& why) {
        Log::Error("[input] " + p.source + ": click_object " + what + ": " + why);
    };
    bool isPath = p.object.starts_with('/') || p.object.starts_with("template:");
    SceneObject* o = isPath ? engine_.FindByPath(p.object) : engine_.FindObject(p.object);
    if (!o) return fail(isPath ? "no object at this path" : "no active object has this name");
    if (o->IsTemplate()) return fail("is a stored template, not part of the live scene");
    if (!o->ActiveInHierarchy()) return fail("the object is not active");
    std::optional<Rect> r = engine_.ScreenRectOf(*o);
    if (!r) return fail("the object shows nowhere on the screen");

    Pending down;
    down.kind = ReplayKind::MouseDown;
    // The middle of the object's rectangle: x 100, y 200, w 80, h 40 gives (140, 220).
    down.position = {r->x + r->w / 2, r->y + r->h / 2, 0};
    down.source = p.source;
    // The release copies the position of the press, so it lands there even if the object has moved
    // by the next frame.
    Pending up = down;
    up.kind = ReplayKind::MouseUp;
    Apply(down);
    // Waiting a frame lets readers see the button held before it is released.
    nextFrame_.push_back(std::move(up));
}

void Input::Warn(const Pending& p, const std::string& text) const {
    Log::Warning(
        "[input] " +
        (p.source.empty() ? "frame " + std::to_string(engine_.Time().frameCount) : p.source) +
        ": " + text);
}

// --- recording -----------------------------------------------------------------------------

Result<> Input::StartRecording(const std::string& path) {
    // Closes any earlier recording first. If the new file cannot be opened, nothing is being
    // recorded afterwards.
    StopRecording();
    record_ = std::fopen(path.c_str(), "w");
    if (!record_) return Fail(path + ": cannot write the record file: " + std::strerror(errno));
    recordPath_ = path;
    return Ok();
}

void Input::StopRecording() {
    if (record_) std::fclose(record_);
    record_ = nullptr;
}

void Input::Record(const Pending& p) {
    if (!record_) return;
    ReplayEvent e;
    e.frame = engine_.Time().frameCount;
    e.kind = p.kind;
    // The reverse of the conversion in FromReplay, so a replayed event lands where it was: on a
    // screen 1280 high, y 960 is written as 320 and read back as 960.
    Vec2 picture = engine_.Screen().ScreenToPicture(p.position);
    e.x = picture.x;
    e.y = picture.y;
    e.dx = p.wheel.x;
    e.dy = p.wheel.y;
    e.id = p.fingerId;
    e.key = p.key;
    e.object = p.object;
    std::string line = FormatReplayLine(e) + "\n";
    // Flushed per line: the session being recorded may be the one that crashes.
    if (std::fputs(line.c_str(), record_) < 0 || std::fflush(record_) != 0) {
        // The message is built before StopRecording, because closing the file may change errno.
        // Stopping also means one error instead of one per event.
        Log::Error("[input] " + recordPath_ + ": cannot write the record file: " +
                   std::strerror(errno) + "; recording stopped");
        StopRecording();
    }
}

// --- pointer blocking ----------------------------------------------------------------------

void Input::ForgetLiftedHiddenPresses() {
    // Aging has just dropped the touches that ended last frame; a hidden mouse press that was
    // released last frame is over too.
    if (mouseHidden_ && !mouseHeld_) mouseHidden_ = false;
    // An id stays hidden through the frame in which its touch ends, so the end is hidden too. It
    // is forgotten here once Age has removed the touch, and the number can then be used by a
    // visible one.
    std::erase_if(hiddenFingers_, [&](int id) {
        return std::none_of(touches_.begin(), touches_.end(),
                            [id](const Touch& t) { return t.fingerId == id; });
    });
}

void Input::HideBlockedPresses() {
    // Only presses that begin now are marked. If finger 0 was down before the block and finger 1
    // lands during it, hiddenFingers_ holds 1 and readers still see 0. Lifting the block leaves
    // the marks in place.
    if (pointerBlocked_) {
        if (mouseWentDown_) mouseHidden_ = true;
        for (const Touch& t : touches_)
            if (t.phase == TouchPhase::Began &&
                std::count(hiddenFingers_.begin(), hiddenFingers_.end(), t.fingerId) == 0)
                hiddenFingers_.push_back(t.fingerId);
    }
    visibleTouches_.clear();
    if (hiddenFingers_.empty()) return;  // Touches() reads touches_ itself
    for (const Touch& t : touches_)
        if (std::count(hiddenFingers_.begin(), hiddenFingers_.end(), t.fingerId) == 0)
            visibleTouches_.push_back(t);
}

}  // namespace platform
