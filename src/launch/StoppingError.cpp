#include "launch/StoppingError.h"

#include <cstdio>

#include "platform/SingleByteTextFile.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

void Show(const std::string& text, const std::string& statusFile) noexcept {
    try {
        std::string message = text;
        std::string statusProblem = MarkStatusFailure(statusFile);
        if (!statusProblem.empty())
            message += "\nThe status file could not be set to FAILURE: " + statusProblem;
        CurrentUserInterface().ShowMessage(message, kApplicationTitle, MessageIcon::Critical);
    } catch (...) {
        // The user interface itself failed: stderr is the last place left to tell.
        std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
    }
}

}  // namespace

std::string DescribeError(const Error& error) {
    return "Run-time error " + std::to_string(error.Number()) + " (" +
           ErrorKindName(error.Number()) + "): " + error.Text();
}

std::string MarkStatusFailure(const std::string& statusFile) noexcept {
    if (statusFile.empty()) return {};
    try {
        WriteWholeTextFile(statusFile, "FAILURE");
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

void ReportStoppingError(const Error& error, const std::string& statusFile) noexcept {
    try {
        Show(DescribeError(error), statusFile);
    } catch (...) {
    }
}

void ReportStoppingError(const std::exception& error, const std::string& statusFile) noexcept {
    try {
        Show(std::string("Unexpected error: ") + error.what(), statusFile);
    } catch (...) {
    }
}

}  // namespace levelizer
