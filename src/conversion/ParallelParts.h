#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace levelizer {

// How many parts work of `items` independent items is worth splitting into: one for small work,
// where a thread costs more than it saves, otherwise as many as there are processors, at most
// `most`.
inline std::size_t PartsFor(std::size_t items, std::size_t most = 4) {
    constexpr std::size_t kItemsPerPart = 1 << 16;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(items / kItemsPerPart, 1, std::min(most, processors));
}

// Runs work(part) for every part from 0 to parts - 1, each on a thread of its own but for
// part 0, which runs on the calling thread, and returns when all are done. A part for which no
// thread can be had runs on the calling thread after part 0. What a part throws comes out
// here, that of the lowest part first, once every part has ended.
template <typename Work>
void RunInParts(std::size_t parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    auto run = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::size_t started = 1;
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(parts);
            for (; started < parts; ++started) threads.emplace_back(run, started);
        } catch (const std::system_error&) {
            // The parts from `started` on run below.
        }
        run(0);
        for (std::size_t part = started; part < parts; ++part) run(part);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace levelizer
