// The process entry: the argument text, the user interface, and the form's load.

#include <stdexcept>
#include <string>

#include "launch/ArgumentText.h"
#include "launch/ConversionRunner.h"
#include "launch/StartupInterface.h"
#include "launch/StoppingError.h"
#include "launch/frmMain.h"
#include "platform/Error.h"

namespace {

using namespace levelizer;

int RunProgram(int argc, char** argv) {
    std::string argumentText = RebuildArgumentText(argc, argv).text;
    // From here on the password is only in this process's private memory.
    WipePasswordArguments(argc, argv);

    auto startup = ChooseStartupInterface();

    frmMain form(std::move(argumentText), RunConversionFromSettings);
    form.AttachWindow(startup->Window());
    // Every error of a run ends here: shown, the status file left at "FAILURE", status 1.
    try {
        return form.Form_Load();
    } catch (const Error& e) {
        ReportStoppingError(e, form.mstrStatusFile);
    } catch (const std::exception& e) {
        ReportStoppingError(e, form.mstrStatusFile);
    } catch (...) {
        ReportStoppingError(std::runtime_error("unknown failure"), form.mstrStatusFile);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Before the form exists no status file is known.
    try {
        return RunProgram(argc, argv);
    } catch (const Error& e) {
        ReportStoppingError(e, std::string());
    } catch (const std::exception& e) {
        ReportStoppingError(e, std::string());
    } catch (...) {
        ReportStoppingError(std::runtime_error("unknown failure"), std::string());
    }
    return 1;
}
