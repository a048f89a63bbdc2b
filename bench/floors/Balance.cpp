/*
 * Turns records into rows of a fixed depth, held as member numbers and markers instead of texts.
 * Balance() offers every record to a Balancer, which walks up the parent keys, lays the path out
 * from the top down and fills the levels left over with the record itself. Parent keys without a
 * record get new members appended to the Source on the way, so the numbers in the result fit only
 * that Source, as it stands after the call.
 */
#include "floors/Balance.h"

#include <string>

namespace levelizer::bench {

namespace {

constexpr int kWalkLimit = 300;  // a walk takes at most kWalkLimit - 1 steps

class Balancer {
public:
    Balancer(Source& source, int levels) : source_(source), levels_(levels) {
        path_.reserve(kWalkLimit);
        // Without contexts every walker finds the same record for a key, so each parent key is
        // looked up once here and the walks step through record numbers (-1: no record), which
        // keeps a million walks of the full limit within seconds.
        if (!source.contexts) {
            parentRecord_.resize(source.recordCount, -1);
            for (std::size_t r = 0; r < source.recordCount; ++r) {
                const auto found = source.recordOfKey.find(source.parentKeys[r]);
                if (found != source.recordOfKey.end()) parentRecord_[r] = found->second;
            }
        }
    }

    // Fills one row's members and markers; true when the record is written.
    bool balance(std::int32_t record, bool includeParents, std::int32_t* member, char* marker) {
        const std::string& child = source_.members[record].key;
        const std::string& context = source_.members[record].context;
        const std::string& parent = source_.parentKeys[record];
        const bool inner = source_.parents.count(source_.lookupKey(context, child)) != 0;
        if (parent.empty()) {
            // A top has no ancestors and stands on each level itself. Its marker is blank on
            // levels 1 and 2 whether or not it has children.
            for (int n = 1; n <= levels_; ++n) {
                member[n - 1] = record;
                marker[n - 1] = n <= 2 ? ' ' : '?';
            }
            return includeParents || !inner;
        }

        path_.clear();
        char pad = ' ';
        std::string_view key = parent;
        std::int32_t current = record;
        // Only one of the two loops runs, as parentRecord_ is filled only without contexts. Both
        // collect the nearest ancestor first and set pad to "?" when the walk ends at a top or at
        // a key without a record. On a ring neither happens, so pad is still blank after 299
        // steps.
        for (int step = 1; step < kWalkLimit && !parentRecord_.empty(); ++step) {
            const std::int32_t up = parentRecord_[static_cast<std::size_t>(current)];
            if (up < 0) {
                // stranger() may grow members and so invalidate child and context; the walk ends
                // here and neither is read again.
                path_.push_back(stranger(source_.parentKeys[static_cast<std::size_t>(current)]));
                pad = '?';
                break;
            }
            path_.push_back(up);
            if (source_.parentKeys[static_cast<std::size_t>(up)].empty()) {
                pad = '?';
                break;
            }
            current = up;
        }
        for (int step = 1; step < kWalkLimit && parentRecord_.empty(); ++step) {
            const auto found = source_.recordOfKey.find(source_.lookupKey(context, key));
            if (found == source_.recordOfKey.end()) {
                path_.push_back(stranger(key));
                pad = '?';
                break;
            }
            path_.push_back(found->second);
            const std::string& next = source_.parentKeys[found->second];
            if (next.empty()) {
                pad = '?';
                break;
            }
            key = next;
        }

        // The path is reversed here. With C under B under the top A and 5 levels, path_ holds B,
        // A: levels 1 and 2 get A and B, level 3 gets C with a blank, level 4 gets C with a blank
        // if C is itself a parent and "?" if not, and level 5 gets C with "?".
        const int ancestors = static_cast<int>(path_.size());
        for (int n = 1; n <= levels_; ++n) {
            char& mark = marker[n - 1];
            if (n <= ancestors) {
                member[n - 1] = path_[ancestors - n];
                mark = ' ';
                continue;
            }
            member[n - 1] = record;
            if (n == ancestors + 1) {
                mark = ' ';
            } else if (n == ancestors + 2) {
                mark = inner ? ' ' : '?';
            } else {
                mark = pad;
            }
        }
        return includeParents || !inner;
    }

private:
    // The member for a parent key that is no record's child: the key with no description.
    std::int32_t stranger(std::string_view key) {
        // Each distinct key is added once, so records with the same unknown parent share one
        // member.
        const auto [it, added] = strangers_.try_emplace(
            std::string(key), static_cast<std::int32_t>(source_.members.size()));
        if (added) source_.members.push_back({std::string(key), "", ""});
        return it->second;
    }

    Source& source_;
    int levels_;
    std::vector<std::int32_t> path_;
    std::vector<std::int32_t> parentRecord_;
    std::unordered_map<std::string, std::int32_t> strangers_;
};

}  // namespace

BalancedRows Balance(Source& source, int levels, bool includeParents) {
    BalancedRows rows;
    rows.levels = levels;
    const std::size_t records = source.recordCount;
    rows.record.reserve(records);
    rows.member.resize(records * levels);
    rows.marker.resize(records * levels);
    Balancer balancer(source, levels);
    for (std::size_t r = 0; r < records; ++r) {
        // A refused record does not advance row, so the next record overwrites its slot, and the
        // final resize drops the unused tail.
        const std::size_t row = rows.record.size();
        if (balancer.balance(static_cast<std::int32_t>(r), includeParents,
                             &rows.member[row * levels], &rows.marker[row * levels])) {
            rows.record.push_back(static_cast<std::int32_t>(r));
        }
    }
    rows.member.resize(rows.record.size() * levels);
    rows.marker.resize(rows.record.size() * levels);
    return rows;
}

}  // namespace levelizer::bench
