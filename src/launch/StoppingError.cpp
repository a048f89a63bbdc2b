#include "launch/StoppingError.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/DiagnosticLine.h"
#include "platform/InternalFault.h"
#include "platform/UserInterface.h"

namespace levelizer {

namespace {

std::string TextOfCurrentError() {
    try {
        throw;
    } catch (const Error& e) {
        return DescribeError(e);
    } catch (const std::bad_alloc&) {
        return DescribeError(Error(Error::kOutOfMemory, "memory ran out"));
    } catch (const InternalFault& fault) {
        // No host number: whoever reads it learns that the program, not the input, is at fault.
        return std::string("Internal fault of the program: ") + fault.what();
    } catch (const std::exception& e) {
        return std::string("Unexpected error: ") + e.what();
    } catch (...) {
        return "Unexpected error: unknown failure";
    }
}

}  // namespace

std::string DescribeError(const Error& error) {
    return "Run-time error " + std::to_string(NumberValue(error.Number())) + " (" +
           ErrorKindName(error.Number()) + "): " + error.Text();
}

void ReportCurrentError() noexcept {
    std::string text;
    try {
        text = TextOfCurrentError();
        CurrentUserInterface().ShowMessage(text, kApplicationTitle, MessageIcon::Critical);
    } catch (...) {
        // The user interface itself failed: stderr is the last place left to tell. A closed
        // or broken stderr only makes this write fail.
        const std::string line = DiagnosticLine(
            MessageKind::Error, text.empty() ? "the error could not be described" : text);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace levelizer
