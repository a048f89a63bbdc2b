// The entry of a server test program: it starts its private server once, runs every test
// against it, and stops it. Without the server's programs the tests are skipped (exit status 77,
// which CTest shows as skipped) with a message that says what to install; where
// LEVELIZER_REQUIRE_SERVERS is set, as in CI, a missing server fails the program instead.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "database/servers/ServerProcess.h"
#include "database/servers/TestServer.h"

namespace levelizer::testing {

namespace {

std::unique_ptr<TestServer> server;
std::filesystem::path folder;

std::optional<std::filesystem::path> DriverLibrary(const std::string& library) {
    return FirstExisting({"/usr/lib/x86_64-linux-gnu/odbc/" + library,
                          "/usr/lib/aarch64-linux-gnu/odbc/" + library, "/usr/lib/odbc/" + library,
                          "/usr/lib64/odbc/" + library});
}

// A driver registry of the tests' own, so that nothing system-wide is read.
void WriteOdbcSetUp(const std::filesystem::path& serverDriver, const std::string& driverName) {
    folder = MakeServerFolder("levelizer-odbc-servers");
    std::ofstream(folder / "odbcinst.ini")
        << "[" << driverName << "]\nDriver=" << serverDriver.string() << "\n";
    std::ofstream(folder / "odbc.ini") << "";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

}  // namespace

TestServer& CurrentServer() {
    return *server;
}

const std::filesystem::path& ServerTestFolder() {
    return folder;
}

}  // namespace levelizer::testing

int main(int argc, char** argv) {
    using namespace levelizer::testing;
    ::testing::InitGoogleTest(&argc, argv);
    const std::string kind = LEVELIZER_TEST_SERVER;
    server = kind == "postgresql" ? MakePostgresServer() : MakeMariadbServer();
    const auto driver = DriverLibrary(kind == "postgresql" ? "psqlodbcw.so" : "libmaodbc.so");
    if (!server->Installed() || !driver) {
        const bool required = getenv("LEVELIZER_REQUIRE_SERVERS") != nullptr;
        std::cerr << (required ? "FAILED: " : "SKIPPED: ") << server->Name()
                  << " or its ODBC driver is not installed, so the tests against a real "
                  << server->Name() << " cannot run (install the Debian packages "
                  << server->Packages() << ", as scripts/install-deps.sh does)\n";
        return required ? 1 : 77;
    }
    int result = 1;
    try {
        WriteOdbcSetUp(*driver, server->Driver());
        try {
            server->Start();
        } catch (const std::exception& error) {
            // The free port may have been taken by another program in the moment between
            // asking and binding; a second start asks for a new one.
            std::cerr << "the private " << server->Name()
                      << " did not start, trying once more: " << error.what() << "\n";
            server->Stop();
            server->Start();
        }
        result = RUN_ALL_TESTS();
    } catch (const std::exception& error) {
        std::cerr << "the private " << server->Name() << " could not be used: " << error.what()
                  << "\n";
    }
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
