// Where a desktop form of the user interface sends a message: into a box that waits, and to
// stderr before it, whether stderr is a file, a pipe or a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DesktopUserInterface.h"

namespace levelizer {
namespace {

// Stands for the real box (which a person closes): it notes what stderr held when the box came
// up, so the order of the two is seen too.
class BoxRecorder : public DesktopUserInterface {
public:
    BoxRecorder(std::FILE* err, std::function<std::string()> readErr)
        : DesktopUserInterface(err), readErr_(std::move(readErr)) {}
    void SetBusy(bool) override {}

    struct Box {
        std::string text, caption;
        MessageIcon icon;
        std::string stderrBefore;
    };
    std::vector<Box> boxes;

protected:
    void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon, readErr_()});
    }

private:
    std::function<std::string()> readErr_;
};

// stderr as a file, or as the slave end of a pseudo-terminal read from its master.
class Stderr {
public:
    explicit Stderr(bool terminal) {
        if (terminal) {
            int slave = -1;
            termios settings{};
            cfmakeraw(&settings);  // no CR added to each line end
            if (openpty(&master_, &slave, nullptr, &settings, nullptr) != 0)
                throw std::runtime_error("no pseudo-terminal");
            file_ = fdopen(slave, "w");
            fcntl(master_, F_SETFL, O_NONBLOCK);
        } else {
            file_ = std::tmpfile();
        }
    }
    ~Stderr() {
        std::fclose(file_);
        if (master_ >= 0) close(master_);
    }
    Stderr(const Stderr&) = delete;
    Stderr& operator=(const Stderr&) = delete;

    std::FILE* File() const { return file_; }
    // Everything written so far.
    std::string Written() {
        std::fflush(file_);
        if (master_ >= 0) {
            char buffer[4096];
            ssize_t n;
            while ((n = read(master_, buffer, sizeof buffer)) > 0) fromTerminal_.append(buffer, n);
            return fromTerminal_;
        }
        std::string all;
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF) all += static_cast<char>(c);
        return all;
    }

private:
    std::FILE* file_ = nullptr;
    int master_ = -1;
    std::string fromTerminal_;
};

TEST(DesktopUserInterface, EveryBoxIsSaidOnStderrFirstAndAtATerminalThatItWaits) {
    const std::string mismatch = "Run-time error 13 (Type mismatch): x";
    const std::string wrong = "Wrong argument in commandline: s with value x";
    const std::string startup = "This program is only meant to be started from the Trevolan";
    const std::string waits =
        "Levelizer: note: a message box with this text waits on the display; the program goes "
        "on when it is closed\n";
    struct Case {
        bool terminal;
        std::string text;
        MessageIcon icon;
        std::optional<MessageKind> kind;  // none: what the icon says
        std::string said;
    } cases[] = {
        {false, mismatch, MessageIcon::Critical, std::nullopt, "Levelizer: error: " + mismatch},
        {false, startup, MessageIcon::Information, std::nullopt, "Levelizer: note: " + startup},
        {false, wrong, MessageIcon::Critical, MessageKind::Warning, "Levelizer: warning: " + wrong},
        {true, mismatch, MessageIcon::Critical, std::nullopt, "Levelizer: error: " + mismatch},
        {true, wrong, MessageIcon::Critical, MessageKind::Warning, "Levelizer: warning: " + wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Stderr err(c.terminal);
        BoxRecorder ui(err.File(), [&err] { return err.Written(); });
        if (c.kind)
            ui.ShowMessage(c.text, "Trevolan - Levelizer", c.icon, *c.kind);
        else
            ui.ShowMessage(c.text, "Levelizer", c.icon);
        const std::string expected = c.said + "\n" + (c.terminal ? waits : "");
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.text);
        EXPECT_EQ(ui.boxes[0].icon, c.icon);
        EXPECT_EQ(ui.boxes[0].stderrBefore, expected);
        EXPECT_EQ(err.Written(), expected);
    }
}

}  // namespace
}  // namespace levelizer
