#include "platform/ConsoleUserInterface.h"

#include "platform/Terminal.h"
#include "platform/TerminalText.h"

namespace levelizer {

ConsoleUserInterface::ConsoleUserInterface(std::FILE* out)
    : out_(out), terminal_(IsTerminal(out)), lineEscapes_(terminal_ && TakesLineEscapes(out)) {}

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
    ClearProgressLine();
    // Asked at every line, so that a window made narrower cuts the next line shorter.
    const std::string_view shown = FitToColumns(line, TerminalColumns(out_).value_or(80));
    std::fwrite(shown.data(), 1, shown.size(), out_);
    std::fflush(out_);
    progressShown_ = 0;
    for (const char c : shown)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++progressShown_;
}

void ConsoleUserInterface::EndProgress(const std::string& summary) {
    if (!terminal_) return;
    ClearProgressLine();
    if (!summary.empty()) std::fprintf(out_, "%s\n", summary.c_str());
    std::fflush(out_);
}

void ConsoleUserInterface::ClearProgressLine() {
    if (progressShown_ == 0) return;
    if (lineEscapes_) {
        std::fputs("\r\033[K", out_);
    } else {
        // A console that shows escapes as text: the line is written over with blanks.
        std::fputc('\r', out_);
        for (int i = 0; i < progressShown_; ++i) std::fputc(' ', out_);
        std::fputc('\r', out_);
    }
    std::fflush(out_);
    progressShown_ = 0;
}

}  // namespace levelizer
