#pragma once

#include <cstdio>

#include "platform/UserInterface.h"

namespace levelizer {

// Where no display can be reached: messages go to stderr and nothing waits for a person.
// When stderr is a terminal the busy pointer becomes a progress line that is redrawn in place,
// cut to the terminal's width so that it never wraps.
class ConsoleUserInterface : public UserInterface {
public:
    explicit ConsoleUserInterface(std::FILE* out = stderr);

    void SetBusy(bool busy) override;
    void ShowProgress(const std::string& line) override;
    void EndProgress(const std::string& summary) override;

    // A box is about to wait on the display: its text goes to stderr as any message does, and a
    // person at a terminal is told that the program now waits for the box to be closed.
    void AnnounceBox(const std::string& text, MessageKind kind);

protected:
    void PresentMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                        MessageKind kind) override;

private:
    void WriteLine(const std::string& line);
    void ClearProgressLine();

    std::FILE* out_;
    bool terminal_;
    bool lineEscapes_;
    int progressShown_ = 0;  // the columns the progress line takes on the screen
};

}  // namespace levelizer
