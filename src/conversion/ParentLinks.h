#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "records/ChildParents.h"

namespace levelizer {

// A walk up the parent chain takes at most this many steps, so that loops and very deep chains
// end; a walk that has not stopped by then is cut there. The balancing, the links made for it,
// the summary and the problem listing all count by this one limit.
inline constexpr int kWalkStepLimit = 299;

// Each record's place in the hierarchy by record serial (LinkParents makes it), so that the
// balancing follows small numbers through arrays instead of looking a key up at every step of
// a walk up the parent chain.
//
// Without a context, or when no context holds a carriage return and line feed, a record's
// parent is the same whoever walks through it: an ancestor found under the walking record's
// context has that very context (the context is the text before the first line break of the
// lookup key), so looking up its parent under the walker's context or its own gives the same
// key. With such a line break, a lookup key under one context can be that of a record under
// another; only when some record's parent then has another context than the record do the
// walks through it need the look-up by text at every step (walkByLookup).
struct ParentLinks {
    // A parent key that is the child lookup key of no record.
    static constexpr std::int32_t kNoRecord = -1;
    // A parent key that names no parent: the record is a top record.
    static constexpr std::int32_t kTop = -2;
    // The ancestors of records are kept, as texts side by side, for runs of at most this many
    // levels; deeper runs keep each record's lowest shown ancestor and follow the links up.
    static constexpr int kMaxKeptLevels = 16;
    // Set in a record's reach when its walk does not stop within the step limit (a loop, or a
    // chain deeper than the limit); the rest of the reach is then the limit.
    static constexpr std::uint16_t kCut = 0x8000;
    static constexpr std::uint16_t kReachCount = 0x7FFF;

    // Each record's parent (a serial, kNoRecord or kTop) and whether it is inner (its own
    // lookup key is a parent key); how many records are inner; how many distinct parent keys
    // of records are the child of no record.
    std::vector<std::int32_t> parent;
    std::vector<std::uint8_t> inner;
    std::int64_t innerCount = 0;
    std::int64_t orphanParents = 0;

    // Whether the links hold for every walker. They do not when a context holds a carriage
    // return and a line feed and some record's parent, found under the record's own context,
    // has another context: a walk through that record then looks each ancestor up by its key
    // under the walker's context, and nothing below is made.
    bool walkByLookup = false;

    // Per record the number of ancestors its walk finds (0 for a top), with kCut for a walk
    // cut at the step limit. Made for every record, in one pass down the hierarchy from its
    // tops (and around each ring once), so that no record walks.
    std::vector<std::uint16_t> reach;

    // One ancestor as the walk finds it: a record, or (keyOnly) the parent key of a record that
    // is the child of no record, with an empty description. Packed into one number.
    static std::uint32_t Entry(std::int32_t serial, bool keyOnly) {
        return (static_cast<std::uint32_t>(serial) << 1) | (keyOnly ? 1u : 0u);
    }
    static std::int32_t EntrySerial(std::uint32_t entry) {
        return static_cast<std::int32_t>(entry >> 1);
    }
    static bool EntryKeyOnly(std::uint32_t entry) { return (entry & 1u) != 0; }
    // The ancestor one step above an entry that is not the top of its walk.
    std::uint32_t EntryAbove(std::uint32_t entry) const {
        const std::int32_t serial = EntrySerial(entry);
        const std::int32_t up = parent[static_cast<std::size_t>(serial)];
        return up >= 0 ? Entry(up, false) : Entry(serial, true);
    }

    // When kept (keptLevels > 0): per record keptLevels numbers, the topmost ancestors that
    // its walk shows, top first, as many as there are and at most keptLevels, each as its
    // place in `shown`.
    int keptLevels = 0;
    std::vector<std::uint32_t> ancestors;

    // When not kept: per record that has ancestors the entry of the lowest one that stands on
    // a level; the levels above it hold the entries above it, up to level 1.
    std::vector<std::uint32_t> lowestShown;

    // The key and description of every ancestor that stands on a kept level, once each: a
    // record's key and description, or for a record whose parent key is the child of no record
    // that key with an empty description. Each is copied into `shown` at the place the kept
    // ancestors name: the two lengths, then the key, then the description. Laying a record out
    // reads its ancestors from these few dense blocks, a single look each, instead of from
    // records all over memory. They are the records' texts when the links were made. A place
    // is its block's number and the offset in it; blocks are filled one after the other and
    // never move, so that making them never holds two copies.
    static constexpr int kShownBlockShift = 20;
    static constexpr std::uint32_t kShownOffsetMask = (1u << kShownBlockShift) - 1;
    struct Shown {
        std::string_view key;
        std::string_view description;
    };
    Shown ShownAt(std::uint32_t place) const {
        const char* at = shown[place >> kShownBlockShift].get() + (place & kShownOffsetMask);
        std::uint32_t sizes[2];
        std::memcpy(sizes, at, sizeof sizes);
        at += sizeof sizes;
        return {{at, sizes[0]}, {at + sizes[0], sizes[1]}};
    }
    std::vector<std::unique_ptr<char[]>> shown;

    // Makes `reach` and, for `levels` levels, either `ancestors` and `shown` (1 to
    // kMaxKeptLevels levels, while the shown texts fit 4 GiB) or `lowestShown`, from `parent`
    // and the records, with walks of at most kWalkStepLimit steps; descriptions are copied only
    // `withDescriptions`. Linear in the number of records times the levels shown.
    // The branches below the tops are laid out by `parts` threads (at least one).
    void KeepAncestors(const ChildParents& records, int levels, bool withDescriptions,
                       std::size_t parts = 1);
};

}  // namespace levelizer
