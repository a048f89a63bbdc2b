#include "platform/ConsoleUserInterface.h"

#include <unistd.h>

namespace levelizer {

ConsoleUserInterface::ConsoleUserInterface(std::FILE* out)
    : out_(out), terminal_(isatty(fileno(out)) == 1) {}

void ConsoleUserInterface::PresentMessage(const std::string& text, const std::string& /*caption*/,
                                          MessageIcon /*icon*/, MessageKind kind) {
    // The caption names the host or the program, which the line's prefix names already.
    WriteLine(DiagnosticLine(kind, text));
}

void ConsoleUserInterface::AnnounceBox(const std::string& text, MessageKind kind) {
    WriteLine(DiagnosticLine(kind, text));
    // Without this a person at the terminal sees the program stop and not why.
    if (terminal_)
        WriteLine(DiagnosticLine(MessageKind::Note,
                                 "a message box with this text waits on the display; the "
                                 "program goes on when it is closed"));
}

void ConsoleUserInterface::WriteLine(const std::string& line) {
    ClearProgressLine();
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void ConsoleUserInterface::SetBusy(bool busy) {
    if (!busy) ClearProgressLine();
}

void ConsoleUserInterface::ShowProgress(const std::string& line) {
    if (!terminal_) return;
    std::fprintf(out_, "\r\033[K%s", line.c_str());
    std::fflush(out_);
    progressShown_ = true;
}

void ConsoleUserInterface::EndProgress(const std::string& summary) {
    if (!terminal_) return;
    ClearProgressLine();
    if (!summary.empty()) std::fprintf(out_, "%s\n", summary.c_str());
    std::fflush(out_);
}

void ConsoleUserInterface::ClearProgressLine() {
    if (!progressShown_) return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    progressShown_ = false;
}

}  // namespace levelizer
