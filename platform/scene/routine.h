#pragma once
// Routines: C++20 coroutines owned by a component. The first step runs when the routine is
// started; each co_await hands control back to the frame loop until the wait is over:
//
//   Routine Glide(Engine& e, Ref<SceneObject> target) {
//       co_await WaitSeconds(0.5);
//       co_await NextFrame();
//   }
//
// Write routines as member functions or free functions taking values: a capturing lambda used
// as a coroutine leaves dangling references.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class Engine;
struct RoutineSlot;

class Routine {
  public:
    struct promise_type {
        RoutineSlot* slot = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds };

// What a suspended routine waits for, set by the awaitables below.
struct RoutineSlot {
    Routine::Handle handle;
    class Component* owner = nullptr;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double waitStart = 0;    // the clock when the wait began
    double waitSeconds = 0;  // how long it lasts
    uint64_t waitFrame = 0;  // the frame the wait was set in
    bool running = false;    // on the call stack right now
    bool stopped = false;    // never resume again; freed once it is off the stack
    bool finished = false;
};

// Set by the scheduler, read by the awaitables of the routine being stepped.
struct RoutineClock {
    double gameTime = 0;
    double realTime = 0;
    uint64_t frame = 0;
};
RoutineClock& CurrentRoutineClock();

namespace detail {
struct WaitAwaitable {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineSlot* s = h.promise().slot;
        const RoutineClock& c = CurrentRoutineClock();
        s->wait = kind;
        s->waitSeconds = seconds;
        s->waitStart = kind == WaitKind::RealSeconds ? c.realTime : c.gameTime;
        s->waitFrame = c.frame;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resume at the routine stage of the next frame.
inline detail::WaitAwaitable NextFrame() {
    return {WaitKind::NextFrame};
}
// Resume after this frame has been drawn.
inline detail::WaitAwaitable EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
// Resume once this much game time has passed (at the routine stage of that frame).
inline detail::WaitAwaitable WaitSeconds(double s) {
    return {WaitKind::GameSeconds, s};
}
// Resume once this much real time has passed.
inline detail::WaitAwaitable WaitRealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}

// A fire-and-forget task: runs at once up to its first co_await, then continues where the
// awaited stage resumes it, and frees itself at the end.
struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
};

// co_await PostLateUpdate{engine}: continue at the post-late-update stage (after every late step)
// of the current frame; from that stage itself, of the next one.
struct PostLateUpdate {
    Engine& engine;  // the engine whose frame continues the task
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
