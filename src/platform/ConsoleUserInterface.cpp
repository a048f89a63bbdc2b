#include "platform/ConsoleUserInterface.h"

#include <unistd.h>

namespace levelizer {

ConsoleUserInterface::ConsoleUserInterface(std::FILE* out)
    : out_(out), terminal_(isatty(fileno(out)) == 1) {}

void ConsoleUserInterface::ShowMessage(const std::string& text, const std::string& caption,
                                       MessageIcon icon) {
    ClearProgressLine();
    const char* kind = icon == MessageIcon::Critical ? "error" : "note";
    std::fprintf(out_, "%s [%s]: %s\n", caption.c_str(), kind, text.c_str());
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
