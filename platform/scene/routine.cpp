/*
 * Logs an exception that escapes a routine or task, so it does not reach whoever resumed the
 * coroutine, and holds the one clock all awaitables read.
 */
#include "platform/scene/routine.h"

#include "platform/core/log.h"

namespace platform {

namespace {
std::string Describe(std::exception_ptr e) {
    try {
        // An exception_ptr can be read only by rethrowing it.
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown exception";
}
}  // namespace

RoutineClock& CurrentRoutineClock() {
    static RoutineClock clock;
    return clock;
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("[routine] a routine ended with an exception: " +
               Describe(std::current_exception()));
}

void Task::promise_type::unhandled_exception() {
    Log::Error("[task] a task ended with an exception: " + Describe(std::current_exception()));
}

}  // namespace platform
