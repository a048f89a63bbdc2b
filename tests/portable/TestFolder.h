#pragma once

// Portable helpers for tests that need a folder of their own, the environment, or a path as
// UTF-8 text, on Linux and on Windows alike.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace levelizer::testing {

// A path as the program's own UTF-8 text. path::string() would give the ANSI code page on
// Windows, where a temporary folder under a user's name may hold other characters.
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// Makes a fresh folder under the system's temporary folder whose name starts with `prefix`
// and returns it. The name is random and the folder must not exist yet, so two tests running
// at once never share one.
// LEVELIZER_TEST_TMP, when set, names the folder to make it in instead: under wine the ODBC
// tests' files are also opened by the host's Linux driver, to which wine hands the connection
// string as it is, so they go where a path reads alike on both sides ("/tmp/..." is wine's
// Z:\tmp\...).
inline std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const char* chosen = std::getenv("LEVELIZER_TEST_TMP");
    const std::filesystem::path base =
        chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = base / (prefix + "-" + std::to_string(random() % 1000000000000ULL));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) return folder;
        if (error) throw std::runtime_error("cannot create a temporary folder: " + error.message());
    }
    throw std::runtime_error("cannot find a free name for a temporary folder");
}

// Sets (a value) or removes (nullopt) an environment variable of this process.
inline void SetEnvironmentVariable(const std::string& name,
                                   const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable; the C runtime passes the change on to the system's
    // own block, which child processes inherit.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        SetEnvironmentVariable(name_, value);
    }
    ~ScopedEnvironmentVariable() { SetEnvironmentVariable(name_, old_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A symbolic link at `link` to `target`, or false where links cannot be made or seen:
// Windows without the right to make them, and wine 8, whose links are the host's own and show
// as plain files (a move then replaces the link as a name, which never writes through it).
// MinGW's standard library has no symbolic links at all.
inline bool MakeSymbolicLink(const std::filesystem::path& target,
                             const std::filesystem::path& link) {
#ifdef _WIN32
    const std::wstring name = link.wstring();
    if (!CreateSymbolicLinkW(name.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    return false;
#else
    std::filesystem::create_symlink(target, link);
    return true;
#endif
}

}  // namespace levelizer::testing
