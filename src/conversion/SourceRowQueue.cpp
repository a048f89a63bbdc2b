#include "conversion/SourceRowQueue.h"

namespace levelizer {

void SourceRowQueue::Push(std::string_view childKey, std::string_view parentKey,
                          std::string_view description, std::string_view context) {
    if (waiting_ == kDepth) EnterOldest();
    Row& row = rows_[(oldest_ + waiting_) % kDepth];
    row.childKey = childKey;
    row.parentKey = parentKey;
    row.description = description;
    row.context = context;
    row.hashes = HashSourceRow(state_, row.childKey, row.parentKey, row.context, lookupKey_);
    PrefetchSourceRow(state_, row.hashes);
    ++waiting_;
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
    AddSourceRow(state_, row.childKey, row.parentKey, row.description, row.context, row.hashes);
}

}  // namespace levelizer
