/*
 * Words the progress note and the failure message for a lock wait from one LockWait, so that both
 * name the holder in the same way; a limit of zero or less drops the mention of a limit from
 * either.
 */
#include "database/LockWaitText.h"

#include "database/WaitLimits.h"

namespace levelizer::database {

namespace {

std::string Holder(const LockWait& wait) {
    return wait.holder.empty() ? "another " + wait.holderKind : wait.holder;
}

}  // namespace

std::string LockWaitNote(const LockWait& wait, std::chrono::seconds waited) {
    std::string note = "waiting for a lock on " + wait.object + ", held by " + Holder(wait) + ": " +
                       SecondsText(waited);
    if (wait.limit.count() > 0) note += " of at most " + SecondsText(wait.limit);
    return note;
}

std::string LockWaitFailure(const LockWait& wait, std::string_view detail) {
    std::string text = Holder(wait) + " holds a lock on " + wait.object;
    if (wait.limit.count() > 0) {
        text += "; the run waited " + SecondsText(wait.limit) + " for it";
        if (!wait.limitSource.empty()) text += " (" + wait.limitSource + ")";
    }
    // holderKind is needed even when holder is named: with the kind "process", "process 4242" is
    // followed by "that process's transaction".
    text += ". End or commit that " + wait.holderKind +
            "'s transaction, or run again once it has ended";
    if (!detail.empty()) text += ": " + std::string(detail);
    return text;
}

}  // namespace levelizer::database
