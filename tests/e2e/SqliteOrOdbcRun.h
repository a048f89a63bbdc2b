#pragma once

// A fixture for runs of the real binary on the same SQLite file, either directly or through the
// SQLite ODBC driver registered in a private driver list, so that one test body checks both
// roads to the database.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "BinaryRun.h"

namespace levelizer::e2e {

// The SQLite ODBC driver as Debian installs it, under the multiarch library folder.
inline std::optional<std::string> SqliteOdbcDriver() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
        const fs::path candidate = entry.path() / "odbc" / "libsqlite3odbc.so";
        if (fs::exists(candidate, error)) return candidate.string();
    }
    return std::nullopt;
}

// The parameter is the data source switch: "sqlite", or "odbc" for the SQLite ODBC driver.
class SqliteOrOdbcRun : public BinaryRun, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "odbc") {
            const auto driver = SqliteOdbcDriver();
            if (!driver) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
            std::ofstream(Folder() + "/odbcinst.ini") << "[SQLite3]\nDriver=" << *driver << "\n";
            std::ofstream(Folder() + "/odbc.ini");
        }
    }

    // A whole run on the parameter's road; the ODBC one names the driver instead of "sqlite"
    // and finds it through the private driver list, not the machine's.
    ProcessOutcome RunOnParamSource(const Switches& changes = {}) {
        ProcessStart start = Start(changes);
        if (GetParam() == "odbc") {
            for (auto& argument : start.arguments)
                if (argument == "sqlite") argument = "odbc:Driver=SQLite3";
            start.environment["ODBCSYSINI"] = Folder();
            start.environment["ODBCINSTINI"] = "odbcinst.ini";
            start.environment["ODBCINI"] = Folder() + "/odbc.ini";
        }
        BackgroundProcess process(start);
        return Finish(process);
    }
};

}  // namespace levelizer::e2e
