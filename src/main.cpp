// The process entry: the argument text, the user interface, and the form's load.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "conversion/RunConversion.h"
#include "launch/ProblemsCsvOption.h"
#include "launch/ProcessArgumentText.h"
#include "launch/StartupInterface.h"
#include "launch/StoppingError.h"
#include "launch/TerminalAnswer.h"
#include "launch/frmMain.h"
#include "platform/Interruption.h"
#include "platform/StandardStreams.h"

namespace {

using namespace levelizer;

// `startup` is the caller's, so that the user interface it installs still stands when the
// caller shows the error that ended the run.
int RunProgram(int argc, char** argv, std::unique_ptr<StartupInterface>& startup) {
    std::string argumentText = TakeProcessArgumentText(argc, argv);

    // `--help` and `--version` alone: answered before any window or file is touched.
    if (const std::optional<std::string> answer = TerminalAnswerFor(argumentText))
        return WriteTerminalAnswer(*answer, stdout, stderr);

    startup = ChooseStartupInterface();

    // Asked for by a person, never by the host; read once, for every run of the process.
    const ProblemReportRequest problems = ProblemReportRequestFromEnvironment();
    frmMain form(std::move(argumentText), [&problems](const RunSettings& settings) {
        return RunConversionWithReport(settings, problems);
    });
    form.AttachWindow(startup->Window());
    return form.Form_Load();
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a file opened later must never become stdin, stdout or stderr.
    SecureStandardStreams();
    // Lives until the last message has been shown: where a desktop can be reached, the error
    // that ends the run waits in a box there (a process the host starts has no console to
    // read), and it goes to stderr as well.
    std::unique_ptr<StartupInterface> startup;
    // Every error ends here: shown, status 1. The status file already says "FAILURE".
    try {
        return RunProgram(argc, argv, startup);
    } catch (const RunInterrupted&) {
        // The run has said what it kept; the process ends as the Ctrl-C asked.
        EndAsInterrupted();
    } catch (...) {
        ReportCurrentError();
    }
    return 1;
}
