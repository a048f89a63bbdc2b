#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "records/ChildParents.h"

namespace levelizer {

// Each record's place in the hierarchy by record serial (LinkParents makes it), so that the
// balancing follows small numbers through arrays instead of looking a key up at every step of
// a walk up the parent chain.
//
// Without a context, or when no context holds a carriage return and line feed, a record's
// parent is the same whoever walks through it: an ancestor found under the walking record's
// context has that very context (the context is the text before the first line break of the
// lookup key), so looking up its parent under the walker's context or its own gives the same
// key. Only runs with such a line break in a context need the look-up by text at every step
// (RunState::bContextWithLineBreak).
struct ParentLinks {
    // A parent key that is the child lookup key of no record.
    static constexpr std::int32_t kNoRecord = -1;
    // A parent key that names no parent: the record is a top record.
    static constexpr std::int32_t kTop = -2;
    // The ancestors of records are kept for runs of at most this many levels.
    static constexpr int kMaxKeptLevels = 16;
    // The ancestor count of a record whose walk does not stop within the step limit.
    static constexpr std::uint32_t kCutWalk = 0xFFFFFFFFu;

    // False whenever a row has come since the links were made.
    bool linked = false;

    // Each record's parent (a serial, kNoRecord or kTop) and whether it is inner (its own
    // lookup key is a parent key); how many records are inner; how many distinct parent keys
    // of records are the child of no record.
    std::vector<std::int32_t> parent;
    std::vector<std::uint8_t> inner;
    std::int64_t innerCount = 0;
    std::int64_t orphanParents = 0;

    // When kept (keptLevels > 0): per record keptLevels + 1 numbers, the count of ancestors
    // that the walk of the record finds (kCutWalk for a walk cut at the step limit: a loop, or
    // a chain deeper than the limit), then the topmost of them, top first, as many as there are
    // and at most keptLevels, each as its place in `shown`. A record's ancestors are its
    // parent's and the parent itself, so each record's are made from its parent's once.
    int keptLevels = 0;
    std::vector<std::uint32_t> ancestors;

    // The key and description of every ancestor that stands on a kept level, once each: a
    // record's key and description, or for a record whose parent key is the child of no record
    // that key with an empty description. Each is copied into `shown` at the place the kept
    // ancestors name: the two lengths, then the key, then the description. Laying a record out
    // reads its ancestors from this one small, dense buffer, a single look each, instead of
    // from records all over memory. They are the records' texts when the links were made (see
    // textChanges).
    struct Shown {
        std::string_view key;
        std::string_view description;
    };
    Shown ShownAt(std::uint32_t place) const {
        const char* at = shown.data() + place;
        std::uint32_t sizes[2];
        std::memcpy(sizes, at, sizeof sizes);
        at += sizeof sizes;
        return {{at, sizes[0]}, {at + sizes[0], sizes[1]}};
    }
    std::vector<char> shown;

    // The collection's count of text changes when the links were made: the texts of records
    // decide parents, and kept ancestors hold copies of them.
    std::uint64_t textChanges = 0;

    // Makes `ancestors` and `shown` from `parent` and the records for `levels` levels (none
    // unless 1 to kMaxKeptLevels, and none when the shown texts would not fit 4 GiB), with walks
    // of at most `stepLimit` steps; descriptions are copied only `withDescriptions`. Linear in
    // the number of records.
    void KeepAncestors(const ChildParents& records, int levels, int stepLimit,
                       bool withDescriptions);
};

}  // namespace levelizer
