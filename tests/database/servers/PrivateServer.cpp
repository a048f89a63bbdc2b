#include "database/servers/PrivateServer.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "database/servers/ServerSql.h"

namespace levelizer::testing {

void PrivateServer::Start() {
    if (!Installed()) throw std::runtime_error(Name() + " is not installed");
    if (folder_.empty()) {
        folder_ = MakeServerFolder(folderPrefix_);
        password_ = "pw" + std::to_string(getpid());
        Initialise();
    }
    // A new port for every start: the old one may still be held for a while after a stop.
    port_ = FreeLoopbackPort();
    ServerLaunch launch = Launch();
    server_ = std::make_unique<ServerProcess>(std::move(launch.command), std::move(launch.log),
                                              launch.stopSignal, launch.endSignal);
    endSignal_ = launch.endSignal;
    server_->WaitForPort(port_);
    // The port opens before the server takes logins.
    WaitForLogin(ReadyLogin());
    if (!databaseMade_) {
        MakeDatabase();
        databaseMade_ = true;
    }
}

void PrivateServer::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

void PrivateServer::Crash() {
    if (server_) server_->Kill(endSignal_);
    server_.reset();
}

PrivateServer::~PrivateServer() {
    Stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace levelizer::testing
