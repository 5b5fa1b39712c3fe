/*
 * Keeps one deque of before and after looks with done_ as the cursor: Record cuts off the undone
 * tail and appends, while Undo and Redo only move the cursor.
 */
#include "game/looks/look_history.h"

namespace Quarn::Looks {

void LookHistory::Record(Look before, Look after) {
    if (before == after) return;
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    steps_.push_back({std::move(before), std::move(after)});
    if (steps_.size() > capacity_) steps_.pop_front();
    done_ = steps_.size();
}

std::optional<Look> LookHistory::Undo() {
    if (!CanUndo()) return std::nullopt;
    return steps_[--done_].before;
}

std::optional<Look> LookHistory::Redo() {
    if (!CanRedo()) return std::nullopt;
    return steps_[done_++].after;
}

}  // namespace Quarn::Looks
