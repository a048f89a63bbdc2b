#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/AddSourceRow.h"
#include "conversion/RunState.h"

namespace levelizer {

// The source rows on their way into the hierarchy (AddSourceRow), in their order, each held
// back for a few rows. Entering a row looks its keys up in tables far larger than the caches,
// and each look-up would wait for memory on its own; while a row waits here, the parts of the
// tables that its look-ups will read are fetched, so the waits of several rows overlap.
//
// A row is entered exactly as AddSourceRow enters it, and rows are entered in the order they
// were pushed; whatever a row throws comes from Push (or Flush) in that order. The hashes of a
// row's keys are made once, when it comes, so that the fetches can start at once. A caller that
// fails between rows (a row that cannot be read) flushes first, so that the rows before the
// failure are entered and their failures come first, as when every row is entered at once.
class SourceRowQueue {
public:
    explicit SourceRowQueue(RunState& state) : state_(state) {}
    SourceRowQueue(const SourceRowQueue&) = delete;
    SourceRowQueue& operator=(const SourceRowQueue&) = delete;

    // Keeps the row and enters the oldest row once the queue is full. The texts are kept as
    // views: they must stay where they are until the row has been entered (Flush at the
    // latest).
    void Push(std::string_view childKey, std::string_view parentKey, std::string_view description,
              std::string_view context);

    // Enters every row still waiting.
    void Flush();

private:
    // Rows held back: enough to cover a fetch from memory with the work on the rows before.
    static constexpr std::size_t kDepth = 16;

    struct Row {
        std::string_view childKey;
        std::string_view parentKey;
        std::string_view description;
        std::string_view context;
        SourceRowHashes hashes;
    };

    void EnterOldest();

    RunState& state_;
    std::array<Row, kDepth> rows_;
    std::size_t oldest_ = 0;
    std::size_t waiting_ = 0;
    std::string lookupKey_;  // buffer to build a lookup key with a context
};

}  // namespace levelizer
