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

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    void SetBusy(bool busy) override;
    void ShowProgress(const std::string& line) override;
    void EndProgress(const std::string& summary) override;

private:
    void ClearProgressLine();

    std::FILE* out_;
    bool terminal_;
    bool lineEscapes_;
    int progressShown_ = 0;  // the columns the progress line takes on the screen
};

}  // namespace levelizer
