#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "database/WaitLimits.h"

namespace levelizer {

// What a person at a terminal sees of a run: the phase and the rows written so far, redrawn a
// few times a second, and a one-line summary at the end. Started from anything but a terminal
// (the host's normal run) it shows nothing and costs one test per record.
//
// While the database keeps the run waiting (a lock held elsewhere, a server slow to answer),
// the line says what it waits for and how long it will wait; that is told from whichever
// thread learns of the wait, so the line is drawn under a lock.
class RunProgress : public database::WaitObserver {
public:
    RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;
    // A run that ends by an error takes its progress line away.
    ~RunProgress();

    bool Shown() const { return shown_; }

    void Phase(std::string_view phase);
    // The number of records the write loop goes through, for "n of m".
    void SetRecordCount(std::int64_t count) { recordCount_ = count; }
    // After each record of the write loop; looks at the clock only every few thousand records.
    void Record(std::int64_t recordsDone, std::int64_t rowsWritten) {
        if (!shown_ || (++sinceClockLook_ & kClockLookMask) != 0) return;
        Update(recordsDone, rowsWritten);
    }
    // Ends the display with a summary line.
    void Finish(const std::string& summary);

    // The phase's line with what the run waits for, until WaitOver.
    void Waiting(std::string_view note) override;
    void WaitOver() override;

private:
    static constexpr std::uint32_t kClockLookMask = 4095;  // every 4096 records
    static constexpr std::chrono::milliseconds kRedrawInterval{250};

    void Update(std::int64_t recordsDone, std::int64_t rowsWritten);
    void Draw(std::string line);

    bool shown_;
    bool finished_ = false;
    std::uint32_t sinceClockLook_ = 0;
    std::int64_t recordCount_ = 0;
    std::chrono::steady_clock::time_point lastDrawn_;
    std::mutex drawing_;
    std::string phase_;     // the phase shown, for a note on a wait
    std::string lastLine_;  // the line a wait's note stood in for
};

}  // namespace levelizer
