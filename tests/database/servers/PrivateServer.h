#pragma once

// What the private test servers have in common however they are made: the data folder made
// once per test program, a fresh free port and a server process for every start, the run's
// database created after the first start only (a restart finds it in the data folder), and the
// folder removed when the server object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/servers/ServerProcess.h"
#include "database/servers/TestServer.h"

namespace levelizer::testing {

// How one server process is started and ended.
struct ServerLaunch {
    std::vector<std::string> command;
    std::filesystem::path log;
    int stopSignal;  // an orderly shutdown
    // The kernel's signal should the test program die first, and the one of Crash: both want
    // the server gone at once without a word with its clients.
    int endSignal;
};

class PrivateServer : public TestServer {
public:
    void Start() final;
    void Stop() final;
    void Crash() final;
    ~PrivateServer() override;

protected:
    explicit PrivateServer(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    // Makes the data in Folder() (which exists, owned by the server account), once.
    virtual void Initialise() = 0;
    // The server process for Port().
    virtual ServerLaunch Launch() const = 0;
    // A login that succeeds once the server takes logins at all.
    virtual std::string ReadyLogin() const = 0;
    // Creates the run's database and its accounts on the running server.
    virtual void MakeDatabase() = 0;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Password() const { return password_; }
    int Port() const { return port_; }

private:
    std::string folderPrefix_;
    std::filesystem::path folder_;
    std::string password_;
    int port_ = 0;
    int endSignal_ = 0;
    bool databaseMade_ = false;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace levelizer::testing
