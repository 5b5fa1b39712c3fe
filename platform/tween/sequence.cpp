#include "platform/tween/sequence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/log.h"

namespace platform {

namespace detail {
struct TweenList {
    Engine* engine;
    std::vector<std::shared_ptr<TweenSequence>> playing;
};
}  // namespace detail

namespace {
// Moments are compared with the engine's slack, so that ten frames of 0.1 s reach 1 s.
constexpr double kTimeSlack = 1e-9;

std::string Seconds(double v) {
    std::ostringstream s;
    s << v << " s";
    return s.str();
}
}  // namespace

TweenSequence::TweenSequence(Key, std::weak_ptr<detail::TweenList> owner, uint64_t frame)
    : owner_(std::move(owner)), holdFrame_(frame) {}

bool TweenSequence::CanInsert(double atTime, const std::string& what) const {
    std::string head = "[tween] cannot insert " + what + " at " + Seconds(atTime) + ": ";
    if (!std::isfinite(atTime) || atTime < 0) {
        Log::Error(head + "a start time must be zero or more seconds");
        return false;
    }
    if (killed_) {
        Log::Error(head + "the sequence was killed");
        return false;
    }
    if (begun_) {
        // Its clock has moved: the tween would start late or never.
        Log::Error(head + "the sequence has already begun to play");
        return false;
    }
    return true;
}

void TweenSequence::Add(Entry entry) {
    auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.start,
                               [](double t, const Entry& e) { return t < e.start; });
    entries_.insert(at, std::move(entry));
}

TweenSequence& TweenSequence::Insert(double atTime, Tween tween) {
    // An invalid tween already logged why when it was made.
    if (!tween.IsValid() || !CanInsert(atTime, tween.What())) return *this;
    Add({atTime, std::move(tween), {}});
    return *this;
}

TweenSequence& TweenSequence::InsertCallback(double atTime, std::function<void()> callback) {
    if (!callback) {
        Log::Error("[tween] cannot insert an empty callback at " + Seconds(atTime));
        return *this;
    }
    if (!CanInsert(atTime, "a callback")) return *this;
    Add({atTime, std::nullopt, std::move(callback)});
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(Duration(), std::move(callback));
}

TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
    if (callback) onComplete_.push_back(std::move(callback));
    return *this;
}

double TweenSequence::Duration() const {
    double end = 0;
    for (const Entry& e : entries_) end = std::max(end, e.End());
    return end;
}

void TweenSequence::Enlist(const char* action) {
    if (listed_) return;
    auto owner = owner_.lock();
    if (!owner) {
        Log::Warning(std::string("[tween] cannot ") + action +
                     " a sequence: its engine's tween module is gone");
        return;
    }
    owner->playing.push_back(shared_from_this());
    listed_ = true;
}

void TweenSequence::Play() {
    if (killed_) {
        Log::Warning("[tween] cannot play a killed sequence");
        return;
    }
    paused_ = false;
    if (!complete_) Enlist("play");
}

void TweenSequence::Pause() {
    paused_ = true;
}

void TweenSequence::Restart() {
    if (killed_) {
        Log::Warning("[tween] cannot restart a killed sequence");
        return;
    }
    // Latest first, so that a value several tweens move ends at its earliest start value.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->tween) it->tween->Rewind();
        it->state = State::Pending;
    }
    elapsed_ = 0;
    begun_ = paused_ = complete_ = false;
    ++generation_;
    if (auto owner = owner_.lock()) holdFrame_ = owner->engine->Time().frameCount;
    Enlist("restart");
}

void TweenSequence::Kill() {
    killed_ = true;
}

void TweenSequence::StepTween(Entry& e, double at) {
    // Compared with End() itself, the moment Advance stops at, so that rounding in
    // `at - start` cannot leave a tween short of its end for ever.
    bool finished = at + kTimeSlack >= e.End();
    // The last step writes the end value itself, never an eased value just short of it.
    bool alive = e.tween->WriteAt(finished ? 1.0 : (at - e.start) / e.tween->Duration());
    if (finished || !alive) e.state = State::Done;
}

// Moves from one moment at which something happens (an entry starts, a tween ends) to the
// next, so a coarse frame gives the same values and callback order as fine ones.
void TweenSequence::Advance(double dt) {
    begun_ = true;
    const uint64_t generation = generation_;
    const double target = elapsed_ + dt;
    for (;;) {
        double next = std::numeric_limits<double>::infinity();
        for (const Entry& e : entries_) {
            if (e.state == State::Pending) next = std::min(next, e.start);
            if (e.state == State::Running) next = std::min(next, e.End());
        }
        const bool event = next <= target + kTimeSlack;
        const double at = std::max(elapsed_, event ? next : target);
        for (Entry& e : entries_)
            if (e.state == State::Running) StepTween(e, at);
        elapsed_ = at;
        if (!event) break;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.state != State::Pending || e.start > at + kTimeSlack) continue;
            if (e.tween) {
                e.state = e.tween->Begin() ? State::Running : State::Done;
                if (e.state == State::Running) StepTween(e, at);
                continue;
            }
            e.state = State::Done;
            // A copy: the callback may restart the sequence and refill it.
            auto callback = e.callback;
            callback();
            if (killed_ || generation_ != generation) return;
        }
    }
    bool allDone = std::all_of(entries_.begin(), entries_.end(),
                               [](const Entry& e) { return e.state == State::Done; });
    if (!allDone || elapsed_ + kTimeSlack < Duration()) return;
    complete_ = true;
    // A copy: a callback may add completion callbacks or restart the sequence.
    auto callbacks = onComplete_;
    for (auto& callback : callbacks) {
        callback();
        if (killed_) return;
    }
}

// --- the module ------------------------------------------------------------------------------

Tweens& Tweens::Of(Engine& engine) {
    if (auto* t = engine.GetModule<Tweens>()) return *t;
    return *static_cast<Tweens*>(engine.AddModule(std::make_unique<Tweens>(engine)));
}

Tweens::Tweens(Engine& engine)
    : engine_(engine), list_(std::make_shared<detail::TweenList>(detail::TweenList{&engine, {}})) {}

Tweens::~Tweens() = default;

std::shared_ptr<TweenSequence> Tweens::NewSequence() {
    auto s =
        std::make_shared<TweenSequence>(TweenSequence::Key{}, list_, engine_.Time().frameCount);
    list_->playing.push_back(s);
    return s;
}

size_t Tweens::PlayingCount() const {
    return std::count_if(list_->playing.begin(), list_->playing.end(),
                         [](auto& s) { return s->IsPlaying(); });
}

void Tweens::AfterRoutines(Engine& engine) {
    auto& playing = list_->playing;
    const FrameTime& time = engine.Time();
    // Sequences made by callbacks during this loop are appended and wait for the next frame.
    const size_t n = playing.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TweenSequence> s = playing[i];  // alive through its own callbacks
        if (s->IsPlaying() && time.frameCount > s->holdFrame_) s->Advance(time.deltaTime);
    }
    // Dropped sequences die after the list is consistent again, since their callbacks'
    // captures may run code of their own as they go.
    std::vector<std::shared_ptr<TweenSequence>> finished;
    std::erase_if(playing, [&](const std::shared_ptr<TweenSequence>& s) {
        if (s->IsPlaying()) return false;
        s->listed_ = false;
        finished.push_back(s);
        return true;
    });
}

}  // namespace platform
