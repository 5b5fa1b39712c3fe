#pragma once
// Fork and join for work cut into parts: part 0 runs on the calling thread, every other part on
// a thread of its own. Where no thread can be had, the caller runs that part itself, so the
// work is always done whole, only slower.
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

template <typename Part>
void RunInParts(size_t parts, Part&& part) {
    std::vector<std::thread> workers;
    workers.reserve(parts > 1 ? parts - 1 : 0);
    for (size_t p = 1; p < parts; ++p) {
        try {
            workers.emplace_back([&part, p] { part(p, /*onWorker=*/true); });
        } catch (const std::system_error&) {
            part(p, /*onWorker=*/false);
        }
    }
    if (parts > 0) part(size_t{0}, /*onWorker=*/false);
    for (std::thread& w : workers) w.join();
}

}  // namespace platform
