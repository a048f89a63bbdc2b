// The installer's helper for the system's PATH: adds the program's folder to it, or takes it
// out again, so that "levelizer" can be typed at any command prompt, as command-line tools on
// Windows are found. It works on the whole value in memory: an installer script's own string
// functions stop at 1024 characters and would cut a longer PATH short when writing it back.
//
//   path-entry.exe add FOLDER       FOLDER at the end of the PATH of all users, unless it is in it
//   path-entry.exe remove FOLDER    every entry that names FOLDER taken out
//
// Exit status 0 when the PATH says what was asked for, 1 otherwise (with the reason on stderr).

#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kEnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Closes the key however the scope is left.
class Key {
public:
    Key() {
        status_ = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key_);
    }
    ~Key() {
        if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    LONG Status() const { return status_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
    LONG status_;
};

// "C:\Program Files\Levelizer\" and "c:\program files\levelizer" name the same folder.
std::wstring Comparable(std::wstring entry) {
    while (entry.size() > 3 && (entry.back() == L'\\' || entry.back() == L'/')) entry.pop_back();
    for (wchar_t& c : entry) c = static_cast<wchar_t>(std::towlower(c));
    return entry;
}

std::vector<std::wstring> Entries(const std::wstring& path) {
    std::vector<std::wstring> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(L';', start);
        entries.push_back(path.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos) return entries;
        start = end + 1;
    }
}

int Fail(const char* what, LONG code) {
    std::fprintf(stderr, "path-entry: %s (system error %ld)\n", what, code);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wstring(argv[1]) != L"add" && std::wstring(argv[1]) != L"remove")) {
        std::fprintf(stderr, "usage: path-entry add|remove FOLDER\n");
        return 2;
    }
    const bool add = std::wstring(argv[1]) == L"add";
    const std::wstring folder = argv[2];

    Key key;
    if (key.Status() != ERROR_SUCCESS)
        return Fail("the system's environment cannot be opened", key.Status());
    DWORD type = REG_EXPAND_SZ;
    DWORD bytes = 0;
    std::wstring path;
    LONG status = RegQueryValueExW(key.Get(), L"Path", nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return Fail("PATH is not text", ERROR_INVALID_DATA);
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(key.Get(), L"Path", nullptr, &type,
                                  reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (status != ERROR_SUCCESS) return Fail("PATH cannot be read", status);
        path.assign(buffer.data());
    } else if (status != ERROR_FILE_NOT_FOUND) {
        return Fail("PATH cannot be read", status);
    }

    // Every other entry stays as it stands, empty ones and their order included.
    const std::wstring wanted = Comparable(folder);
    std::wstring changed;
    bool present = false;
    bool first = true;
    for (const std::wstring& entry : Entries(path)) {
        const bool ours = !entry.empty() && Comparable(entry) == wanted;
        present = present || ours;
        if (ours) continue;
        if (!first) changed += L';';
        changed += entry;
        first = false;
    }
    if (add) {
        if (present) return 0;
        changed = path;
        if (!changed.empty() && changed.back() != L';') changed += L';';
        changed += folder;
    } else if (!present) {
        return 0;
    }

    status =
        RegSetValueExW(key.Get(), L"Path", 0, type, reinterpret_cast<const BYTE*>(changed.c_str()),
                       static_cast<DWORD>((changed.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return Fail("PATH cannot be written", status);
    // Programs started from now on (a new command prompt) see the new PATH; a window that does
    // not answer within the limit is not waited for.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, &ignored);
    return 0;
}
