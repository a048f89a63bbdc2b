// What the end-to-end tests need of processes and files on every platform; starting a process
// is in posix/ and windows/.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "RunProcess.h"
#include "portable/TestFolder.h"

namespace levelizer::e2e {

std::map<std::string, std::optional<std::string>> ConsoleEnvironment() {
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XDG_SESSION_TYPE", std::nullopt}};
}

TemporaryFolder::TemporaryFolder()
    : path_(testing::Utf8Path(testing::MakeTemporaryFolder("levelizer-e2e"))) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace levelizer::e2e
