#include "database/odbc/OdbcTestEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>
#include "portable/TestFolder.h"

namespace levelizer::testing {

namespace {

std::filesystem::path folder;

// The driver library as the Debian package installs it, under the multiarch folder.
std::filesystem::path FindDriver(const std::string& library) {
    std::error_code error;
    for (const auto& lib : {"/usr/lib", "/usr/lib64"}) {
        for (const auto& entry : std::filesystem::directory_iterator(lib, error)) {
            const auto candidate = entry.path() / "odbc" / library;
            if (std::filesystem::exists(candidate, error)) return candidate;
        }
        const auto direct = std::filesystem::path(lib) / "odbc" / library;
        if (std::filesystem::exists(direct, error)) return direct;
    }
    throw std::runtime_error("the ODBC driver " + library +
                             " is not installed (scripts/install-deps.sh installs it)");
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

class OdbcTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder = MakeTemporaryFolder("levelizer-odbc");
        Write(folder / "odbcinst.ini",
              std::string("[") + kSqliteDriver +
                  "]\nDriver=" + FindDriver("libsqlite3odbc.so").string() +
                  "\n\n[FreeTDS]\nDriver=" + FindDriver("libtdsodbc.so").string() + "\n");
        Write(folder / "odbc.ini", "");
        Write(folder / "freetds.conf", "[global]\n");
        Write(folder / "krb5.conf", "");
        // Under wine the host's unixODBC reads the host's environment instead, which the
        // test's CMake set-up points at a list of its own; setting these does no harm there.
        SetEnvironmentVariable("ODBCSYSINI", Utf8Path(folder));
        SetEnvironmentVariable("ODBCINSTINI", "odbcinst.ini");
        SetEnvironmentVariable("ODBCINI", Utf8Path(folder / "odbc.ini"));
        SetEnvironmentVariable("FREETDSCONF", Utf8Path(folder / "freetds.conf"));
        SetEnvironmentVariable("KRB5_CONFIG", Utf8Path(folder / "krb5.conf"));
        SetEnvironmentVariable("KRB5CCNAME", "FILE:" + Utf8Path(folder / "no-ticket"));
        for (const char* name :
             {"TDSVER", "TDSPORT", "TDSHOST", "TDSQUERY", "DSQUERY", "TDSDUMP", "TDSDUMPCONFIG"})
            SetEnvironmentVariable(name, std::nullopt);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Registered before main runs, so that it is set up before the first test.
[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new OdbcTestEnvironment);

}  // namespace

const std::filesystem::path& OdbcTestFolder() {
    return folder;
}

}  // namespace levelizer::testing
