#include "conversion/SourceRowQueue.h"

#include "conversion/AddSourceRow.h"

namespace levelizer {

void SourceRowQueue::Push(std::string_view childKey, std::string_view parentKey,
                          std::string_view description, std::string_view context) {
    if (waiting_ == kDepth) EnterOldest();
    Row& row = rows_[(oldest_ + waiting_) % kDepth];
    // Assigning keeps each text's room, so after the first rows nothing is allocated here.
    row.childKey.assign(childKey);
    row.parentKey.assign(parentKey);
    row.description.assign(description);
    row.context.assign(context);
    ++waiting_;
    Prefetch(row);
}

void SourceRowQueue::Flush() {
    while (waiting_ > 0) EnterOldest();
}

void SourceRowQueue::EnterOldest() {
    const Row& row = rows_[oldest_];
    // The row leaves the queue first: if it fails, the rows behind it stay waiting and are
    // dropped with the run.
    oldest_ = (oldest_ + 1) % kDepth;
    --waiting_;
    AddSourceRow(state_, row.childKey, row.parentKey, row.description, row.context);
}

void SourceRowQueue::Prefetch(const Row& row) {
    const bool context = state_.bContext;
    if (row.childKey != row.parentKey) {
        const std::string_view childLookup =
            LookupKey(context, row.context, row.childKey, lookupKey_);
        state_.colChildParents.PrefetchKey(childLookup);
        state_.keys.Prefetch(childLookup);
    }
    state_.keys.Prefetch(LookupKey(context, row.context, row.parentKey, lookupKey_));
}

}  // namespace levelizer
