#pragma once
// The undo and redo history of the outfit: in memory only, empty at each start.
#include <cstddef>
#include <deque>
#include <optional>

#include "game/looks/look.h"

namespace Quarn::Looks {

class LookHistory {
  public:
    static constexpr size_t kDefaultCapacity = 50;

    explicit LookHistory(size_t capacity = kDefaultCapacity) : capacity_(capacity ? capacity : 1) {}

    // One change of the outfit or a colour (a press, a reset, a random or loaded look). A step
    // that changes nothing is not kept. Drops the steps that were undone, and the oldest step
    // once more than the capacity are kept.
    void Record(Look before, Look after);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }

    // The look to go back to (the latest done step's "before"), or nothing.
    std::optional<Look> Undo();
    // The look to go forward to (the next undone step's "after"), or nothing.
    std::optional<Look> Redo();

    size_t Steps() const { return steps_.size(); }
    void Clear() {
        steps_.clear();
        done_ = 0;
    }

  private:
    struct Step {
        Look before, after;
    };
    size_t capacity_;
    std::deque<Step> steps_;
    size_t done_ = 0;  // steps_[0, done_) are done; the rest were undone
};

}  // namespace Quarn::Looks
