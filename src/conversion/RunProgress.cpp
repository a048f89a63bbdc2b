#include "conversion/RunProgress.h"

#include "platform/Terminal.h"

#include "platform/UserInterface.h"

namespace levelizer {

RunProgress::RunProgress() : shown_(IsTerminal(stderr)) {}

RunProgress::~RunProgress() {
    if (shown_ && !finished_) CurrentUserInterface().EndProgress(std::string());
}

void RunProgress::Phase(std::string_view phase) {
    if (!shown_) return;
    CurrentUserInterface().ShowProgress("Levelizer: " + std::string(phase));
    lastDrawn_ = std::chrono::steady_clock::now();
}

void RunProgress::Update(std::int64_t recordsDone, std::int64_t rowsWritten) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    CurrentUserInterface().ShowProgress("Levelizer: writing rows: " + std::to_string(recordsDone) +
                                        " of " + std::to_string(recordCount_) +
                                        " records balanced, " + std::to_string(rowsWritten) +
                                        " rows written");
}

void RunProgress::Finish(const std::string& summary) {
    if (!shown_ || finished_) return;
    finished_ = true;
    CurrentUserInterface().EndProgress(summary);
}

}  // namespace levelizer
