#pragma once

#include <string>
#include <vector>

#include "platform/UserInterface.h"

namespace levelizer {

// A user interface for tests: it remembers every message box and pointer change, and a
// message box "closes" at once, as if a person had pressed OK.
class RecordingUserInterface : public UserInterface {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageKind kind;  // what stderr calls it
    };

    void SetBusy(bool busy) override { pointerChanges.push_back(busy); }
    void ShowProgress(const std::string& line) override { progress.push_back(line); }

    std::vector<Message> messages;
    std::vector<bool> pointerChanges;  // true: busy, false: default
    std::vector<std::string> progress;

protected:
    void PresentMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                        MessageKind kind) override {
        messages.push_back({text, caption, icon, kind});
    }
};

// Installs a RecordingUserInterface for the lifetime of the scope and puts back the previous one.
class ScopedRecordingUserInterface {
public:
    ScopedRecordingUserInterface() {
        auto ui = std::make_unique<RecordingUserInterface>();
        recorder_ = ui.get();
        previous_ = InstallUserInterface(std::move(ui));
    }
    ~ScopedRecordingUserInterface() { InstallUserInterface(std::move(previous_)); }
    ScopedRecordingUserInterface(const ScopedRecordingUserInterface&) = delete;
    ScopedRecordingUserInterface& operator=(const ScopedRecordingUserInterface&) = delete;

    RecordingUserInterface& operator*() { return *recorder_; }
    RecordingUserInterface* operator->() { return recorder_; }

private:
    RecordingUserInterface* recorder_;
    std::unique_ptr<UserInterface> previous_;
};

}  // namespace levelizer
