#pragma once
// Tween sequences and the engine module that plays them.
//
//   auto seq = Tweens::Of(engine).NewSequence();
//   seq->Insert(0, TweenUniformScale(popup, 1, 0.3).SetEase(Ease::OutBack));
//   seq->Insert(0.2, TweenFloat(image, getAlpha, setAlpha, 1, 0.4));
//   seq->OnComplete([] { ... });
//
// A sequence plays in game time, advanced by the Tweens module after the frame's routines. It
// counts from the frame after it was made (or restarted), as routine waits do. The module
// keeps every playing sequence alive, so one whose handle the game drops still plays until it
// completes or is killed; keep the handle to restart, pause or kill it.
//
// A callback that needs its own sequence should capture a raw or weak pointer to it: a
// shared_ptr captured inside the sequence keeps it alive for ever.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/tween/tween.h"

namespace platform {

namespace detail {
struct TweenList;
}

class TweenSequence : public std::enable_shared_from_this<TweenSequence> {
  public:
    // Only the Tweens module makes sequences.
    class Key {
        friend class Tweens;
        Key() = default;
    };
    TweenSequence(Key, std::weak_ptr<detail::TweenList> owner, uint64_t frame);

    /// Adds a tween that starts `atTime` seconds after the sequence starts; its start value is
    /// read then, not now. Only before the sequence has begun to play (or after Restart).
    TweenSequence& Insert(double atTime, Tween tween);
    /// Calls `callback` once when the sequence reaches `atTime`.
    TweenSequence& InsertCallback(double atTime, std::function<void()> callback);
    /// Calls `callback` once when the sequence reaches its present end, Duration() as it is
    /// now: with nothing inserted later, that is when it completes.
    TweenSequence& AppendCallback(std::function<void()> callback);
    /// Calls `callback` once each time the sequence completes, after everything at its end.
    TweenSequence& OnComplete(std::function<void()> callback);

    /// Resumes a paused sequence. A complete one stays complete: Restart replays it.
    void Play();
    /// Stops advancing, keeping every value where it is.
    void Pause();
    /// Back to the beginning: every target that a tween started on gets the value it had when
    /// that tween first started, then the sequence plays again from the next frame.
    void Restart();
    /// Stops for good where it is: no more writes, no more callbacks.
    void Kill();

    bool IsPlaying() const { return !paused_ && !complete_ && !killed_; }
    bool IsComplete() const { return complete_; }
    bool IsKilled() const { return killed_; }
    /// The latest end among its tweens and callbacks (start time + duration).
    double Duration() const;
    /// Seconds played since the start.
    double Elapsed() const { return elapsed_; }

  private:
    friend class Tweens;
    enum class State { Pending, Running, Done };
    struct Entry {
        double start;
        std::optional<Tween> tween;      // none: a callback
        std::function<void()> callback;  // for a callback entry
        State state = State::Pending;
        double End() const { return start + (tween ? tween->Duration() : 0); }
    };

    bool CanInsert(double atTime, const std::string& what) const;
    void Add(Entry entry);
    void Enlist(const char* action);
    void Advance(double dt);
    void StepTween(Entry& e, double at);

    std::weak_ptr<detail::TweenList> owner_;
    std::vector<Entry> entries_;  // by start time; equal times keep insertion order
    std::vector<std::function<void()>> onComplete_;
    double elapsed_ = 0;
    uint64_t holdFrame_;       // not advanced in this frame (made or restarted in it)
    uint64_t generation_ = 0;  // bumped by Restart, so an advance in progress stops
    bool listed_ = true;       // in the module's playing list
    bool begun_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool killed_ = false;
};

// The engine module that owns and advances sequences.
class Tweens : public EngineModule {
  public:
    /// The engine's tween module, added on first use.
    static Tweens& Of(Engine& engine);

    explicit Tweens(Engine& engine);
    ~Tweens() override;

    /// A new, empty sequence, already playing; fill it in this frame.
    std::shared_ptr<TweenSequence> NewSequence();
    /// How many sequences are playing (complete, killed and paused ones do not count).
    size_t PlayingCount() const;

    void AfterRoutines(Engine& engine) override;

  private:
    Engine& engine_;
    std::shared_ptr<detail::TweenList> list_;
};

}  // namespace platform
