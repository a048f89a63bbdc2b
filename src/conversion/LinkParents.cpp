#include "conversion/LinkParents.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "conversion/ParallelParts.h"
#include "platform/InternalFault.h"

namespace levelizer {

namespace {

// Parent keys are resolved in serial order, each by a search of the collection's key index
// and a look at the record found there, all far larger than the caches. Each look waits for
// the one before (the slot, then the record, then its key), so they are started ahead, in
// stages: the slot for the record kSlotAhead serials later, the candidate record found in its
// slot for the one kRecordAhead later, and that candidate's key for the one kKeyAhead later.
constexpr std::int32_t kSlotAhead = 24;
constexpr std::int32_t kRecordAhead = 12;
constexpr std::int32_t kKeyAhead = 6;
constexpr std::size_t kRing = 32;

class ParentResolver {
public:
    explicit ParentResolver(const RunState& state)
        : state_(state), records_(state.records), end_(records_.Serials()) {}

    // The parent lookup key of a record, built in `buffer` when the run has contexts.
    std::string_view ParentLookup(std::int32_t serial, std::string& buffer) const {
        const ChildParent& record = records_.BySerial(serial);
        return LookupKey(state_.hasContext, record.Context(), record.Parent(), buffer);
    }

    // Starts the stages for the records ahead of `serial`.
    void FetchAhead(std::int32_t serial) {
        if (serial + kSlotAhead >= begin_ && serial + kSlotAhead < end_) {
            Ahead& ahead = At(serial + kSlotAhead);
            ahead.hash =
                records_.HashOfKey(ParentLookup(serial + kSlotAhead, aheadKey_), aheadFolded_);
            ahead.candidate = -1;
            records_.Prefetch(ahead.hash);
        }
        if (serial + kRecordAhead >= begin_ && serial + kRecordAhead < end_) {
            Ahead& ahead = At(serial + kRecordAhead);
            // The first record under the same hash, which is almost always the one sought.
            ahead.candidate = records_.FindIf(ahead.hash, [](std::int32_t) { return true; });
            if (ahead.candidate >= 0) __builtin_prefetch(&records_.BySerial(ahead.candidate));
        }
        if (serial + kKeyAhead >= begin_ && serial + kKeyAhead < end_) {
            const Ahead& ahead = At(serial + kKeyAhead);
            if (ahead.candidate >= 0) {
                const ChildParent& candidate = records_.BySerial(ahead.candidate);
                __builtin_prefetch(candidate.Child().data());
                if (state_.hasContext) __builtin_prefetch(candidate.Context().data());
            }
        }
    }

    // The serial of the record whose lookup key is exactly the parent lookup key of `serial`,
    // `key`, or kNoRecord. The first stages must have run for `serial`.
    std::int32_t RecordOfParent(std::int32_t serial, std::string_view key) {
        const Ahead& ahead = At(serial);
        if (ahead.candidate >= 0 && IsKeyOf(ahead.candidate, key)) return ahead.candidate;
        return RecordOf(key, ahead.hash);
    }

    // The same for any key with its hash, without stages.
    std::int32_t RecordOf(std::string_view key, ChildParents::KeyHash hash) {
        const std::int32_t found =
            records_.FindIf(hash, [&](std::int32_t candidate) { return IsKeyOf(candidate, key); });
        return found < 0 ? ParentLinks::kNoRecord : found;
    }

    // Limits the stages to the serials from `begin` to before `end` and runs them for the
    // first of these, as if FetchAhead had run before them.
    void Start(std::int32_t begin, std::int32_t end) {
        begin_ = begin;
        end_ = end;
        for (std::int32_t serial = begin - kSlotAhead; serial < begin; ++serial) FetchAhead(serial);
    }

private:
    struct Ahead {
        ChildParents::KeyHash hash;
        std::int32_t candidate = -1;
    };
    Ahead& At(std::int32_t serial) { return ring_[static_cast<std::size_t>(serial) % kRing]; }

    // Compared in place: a record's lookup key is never built for a candidate.
    bool IsKeyOf(std::int32_t candidate, std::string_view key) const {
        const ChildParent& record = records_.BySerial(candidate);
        return IsLookupKey(key, state_.hasContext, record.Context(), record.Child());
    }

    const RunState& state_;
    const ChildParents& records_;
    std::int32_t begin_ = 0;
    std::int32_t end_;
    std::array<Ahead, kRing> ring_{};
    // Buffers of this resolver's own, so that resolvers on several threads share none.
    std::string aheadKey_;
    std::string aheadFolded_;
};

}  // namespace

void RequireLinks(const RunState& state) {
    if (state.links.parent.size() != static_cast<std::size_t>(state.records.Serials()))
        throw InternalFault("the parent links were made for " +
                            std::to_string(state.links.parent.size()) + " records, not for the " +
                            std::to_string(state.records.Serials()) +
                            " entered: LinkParents comes after the last row");
}

void LinkParents(RunState& state) {
    ParentLinks& links = state.links;
    const ChildParents& records = state.records;
    const std::int32_t count = records.Serials();
    links.parent.assign(static_cast<std::size_t>(count), ParentLinks::kTop);
    links.inner.assign(static_cast<std::size_t>(count), 0);
    links.innerCount = 0;
    links.orphanParents = 0;
    state.otherParentKeys.Clear();
    // By number in otherParentKeys: whether a record that is not a top names the key.
    std::vector<std::uint8_t> namedByRecord;

    // A parent key is the lookup key of a record, which is then inner, or one of the others.
    auto resolve = [&](std::string_view key, std::int32_t found, bool lasting) {
        if (found != ParentLinks::kNoRecord) {
            std::uint8_t& inner = links.inner[static_cast<std::size_t>(found)];
            links.innerCount += inner == 0 ? 1 : 0;
            inner = 1;
            return LookupKeys::kAbsent;
        }
        const std::uint32_t id = state.otherParentKeys.Enter(key, lasting);
        if (id >= namedByRecord.size()) namedByRecord.resize(id + 1, 0);
        return id;
    };

    // The look-ups only read the hierarchy, so they are shared out among threads, each over a
    // stretch of serials; what they find is then entered in serial order here. Each parent
    // found waits in the record's own link, to spare a large run an array of its own.
    const std::size_t parts =
        state.linkThreads > 0 ? state.linkThreads : PartsFor(static_cast<std::size_t>(count));
    RunInParts(parts, [&](std::size_t part) {
        const auto from = static_cast<std::int32_t>(count * part / parts);
        const auto to = static_cast<std::int32_t>(count * (part + 1) / parts);
        ParentResolver resolver(state);
        resolver.Start(from, to);
        std::string buffer;
        for (std::int32_t serial = from; serial < to; ++serial) {
            resolver.FetchAhead(serial);
            const std::string_view key = resolver.ParentLookup(serial, buffer);
            links.parent[static_cast<std::size_t>(serial)] = resolver.RecordOfParent(serial, key);
        }
    });

    ParentResolver resolver(state);
    std::string buffer;
    for (std::int32_t serial = 0; serial < count; ++serial) {
        std::int32_t& link = links.parent[static_cast<std::size_t>(serial)];
        const std::int32_t found = std::exchange(link, ParentLinks::kTop);
        // The key is needed only where it is the child of no record.
        const std::string_view key = found == ParentLinks::kNoRecord
                                         ? resolver.ParentLookup(serial, buffer)
                                         : std::string_view();
        // A record's texts may be replaced; the others keep their own copy of the key.
        const std::uint32_t other = resolve(key, found, false);
        if (NamesNoParent(state.twoPartKey, records.BySerial(serial).Parent())) continue;
        link = found;
        if (other != LookupKeys::kAbsent && namedByRecord[other] == 0) {
            namedByRecord[other] = 1;
            ++links.orphanParents;
        }
    }
    for (const std::string_view key : state.rowsWithoutRecordParents)
        resolve(key, resolver.RecordOf(key, records.HashOfKey(key)), true);

    // A record's parent, found under its own context, is the one every walker through it
    // finds unless a line break in a context lets a lookup key of one context be that of a
    // record of another context (ParentLinks.h): then that record's parent has another context.
    links.walkByLookup = state.lookUpEveryStep;
    if (state.contextHasLineBreak) {
        for (std::int32_t serial = 0; serial < count && !links.walkByLookup; ++serial) {
            const std::int32_t up = links.parent[static_cast<std::size_t>(serial)];
            links.walkByLookup =
                up >= 0 && records.BySerial(up).Context() != records.BySerial(serial).Context();
        }
    }
    if (links.walkByLookup) {
        links.keptLevels = 0;
        links.ancestors.clear();
        links.shown.clear();
        links.lowestShown.clear();
        links.reach.clear();
    } else {
        // Nothing looks a key up after this but walks by lookup, which this run does not take.
        if (!state.keepKeys) state.records.ReleaseKeys();
        links.KeepAncestors(records, state.levelCount, state.hasDescription, parts);
    }
}

}  // namespace levelizer
