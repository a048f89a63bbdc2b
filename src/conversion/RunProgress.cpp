/*
 * Draws a run's progress line through the current user interface and ends it once, with a summary
 * or, when the run stops early, with an empty text. Phase and Update go through Draw, which
 * remembers the line; Waiting covers it with a note and WaitOver brings it back. Drawing is done
 * under one mutex, as notes on waits may come from other threads.
 */
#include "conversion/RunProgress.h"

#include "platform/Terminal.h"

#include "platform/UserInterface.h"

namespace levelizer {

RunProgress::RunProgress() : shown_(IsTerminal(stderr)) {}

RunProgress::~RunProgress() {
    if (!shown_) return;
    const std::lock_guard lock(drawing_);
    if (!finished_) CurrentUserInterface().EndProgress(std::string());
}

void RunProgress::Phase(std::string_view phase) {
    if (!shown_) return;
    const std::lock_guard lock(drawing_);
    phase_ = phase;
    Draw("Levelizer: " + phase_);
    lastDrawn_ = std::chrono::steady_clock::now();
}

void RunProgress::Update(std::int64_t recordsDone, std::int64_t rowsWritten) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    const std::lock_guard lock(drawing_);
    Draw("Levelizer: writing rows: " + std::to_string(recordsDone) + " of " +
         std::to_string(recordCount_) + " records balanced, " + std::to_string(rowsWritten) +
         " rows written");
}

void RunProgress::Finish(const std::string& summary) {
    if (!shown_) return;
    const std::lock_guard lock(drawing_);
    // The first summary stands, and the destructor then leaves it alone.
    if (finished_) return;
    finished_ = true;
    CurrentUserInterface().EndProgress(summary);
}

void RunProgress::Draw(std::string line) {
    CurrentUserInterface().ShowProgress(line);
    lastLine_ = std::move(line);
}

void RunProgress::Waiting(std::string_view note) {
    if (!shown_) return;
    const std::lock_guard lock(drawing_);
    if (finished_) return;
    // Shown without Draw, so that lastLine_ still holds the line WaitOver restores.
    CurrentUserInterface().ShowProgress("Levelizer: " + phase_ + ": " + std::string(note));
}

void RunProgress::WaitOver() {
    if (!shown_) return;
    const std::lock_guard lock(drawing_);
    if (!finished_) CurrentUserInterface().ShowProgress(lastLine_);
}

}  // namespace levelizer
