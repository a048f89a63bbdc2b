#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace levelizer::e2e {

// One start of a program as a separate process.
struct ProcessStart {
    std::string program;                 // a path; not looked up in PATH
    std::vector<std::string> arguments;  // after the program's own name, passed as they are
    std::string workingDirectory;        // empty: the caller's
    // Changes to the caller's environment: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    std::string input;  // fed to stdin, which is then closed
    std::chrono::milliseconds timeout{30000};
};

struct ProcessOutcome {
    int exitCode = -1;      // -1 unless the process exited by itself
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // it was killed at the timeout
    std::string out;        // everything written to stdout
    std::string err;        // everything written to stderr
    bool Exited(int code) const { return !timedOut && signal == 0 && exitCode == code; }
};

// Starts the process, feeds its input, collects both outputs and waits for its end, killing it
// once the timeout has passed. Throws std::runtime_error when it cannot be started at all.
ProcessOutcome RunProcess(const ProcessStart& start);

// Environment changes under which the program finds no display and no Qt platform, so that it
// uses its console form: messages on stderr, nothing waits for a person.
std::map<std::string, std::optional<std::string>> ConsoleEnvironment();

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return path_; }
    // The path of a file in the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The contents of a file, or nullopt when it does not exist.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace levelizer::e2e
