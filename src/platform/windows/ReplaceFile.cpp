// The Windows form of replacing a file's content whole: the same refusals as on POSIX, through
// the wide calls, and the new content moved into place by MoveFileExW.

#include "platform/ReplaceFile.h"

#include <windows.h>

#include <string>

#include "platform/DevicePath.h"
#include "platform/Error.h"
#include "platform/windows/WidePath.h"

namespace levelizer {

namespace {

Error FileError(const std::string& path, const std::string& why) {
    return Error(Error::kFileAccess, "the file '" + path + "' could not be written: " + why);
}

// The system's own text for an error code, without its closing line end.
std::string SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? Utf8Text(std::wstring_view(buffer, length))
                                  : "system error " + std::to_string(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

Error SystemError(const std::string& path, DWORD code) {
    return FileError(path, SystemText(code));
}

// Closes the handle however the scope is left; the temporary file goes too unless kept.
class OwnedFile {
public:
    OwnedFile(HANDLE handle, std::wstring name) : handle_(handle), name_(std::move(name)) {}
    ~OwnedFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (!name_.empty()) DeleteFileW(name_.c_str());
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    HANDLE Handle() const { return handle_; }
    DWORD Close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) ? 0 : GetLastError();
    }
    void Keep() { name_.clear(); }

private:
    HANDLE handle_;
    std::wstring name_;
};

DWORD WriteAll(HANDLE handle, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr))
            return GetLastError();
        done += written;
    }
    return 0;
}

// The file's own information, read through a handle that can neither read nor write it and
// that does not follow a link; nullopt-like false when nothing stands at the path.
bool FileInformation(const std::wstring& wide, const std::string& path,
                     BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return false;
        throw SystemError(path, code);
    }
    OwnedFile file(handle, std::wstring());
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (!disk || !GetFileInformationByHandle(handle, &info))
        throw FileError(path, "it is not a regular file (a pipe, a device or a socket)");
    return true;
}

// Refuses what may not be replaced; false when nothing stands at the path yet.
bool CheckedTarget(const std::wstring& wide, const std::string& path) {
    if (NamesWindowsDevice(path))
        throw FileError(path, "it is not a regular file (a pipe, a device or a socket)");
    // The name's own attributes, read without opening anything: a link, dangling or not,
    // shows as a reparse point here.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw FileError(path, "it is a symbolic link, and a link is never written through");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FileInformation(wide, path, info)) return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw FileError(path, "it is a symbolic link, and a link is never written through");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw FileError(path, "it is a folder");
    if (info.nNumberOfLinks > 1)
        throw FileError(path,
                        "it has another name as well (a hard link), and the content of a "
                        "file with several names is not replaced");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        throw SystemError(path, ERROR_ACCESS_DENIED);
    return true;
}

// The path up to and with its last separator (or the drive of C:name), and the name after it.
// The folder keeps its own separator: a long name (\\?\C:\...) is read as written, where "/"
// separates nothing.
std::size_t NameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// A new file of our own beside the target; INVALID_HANDLE_VALUE with the last error set.
HANDLE CreateTemporary(const std::string& path, std::wstring& name) {
    const std::size_t nameStart = NameStart(path);
    const std::string stem = path.substr(0, nameStart) + "." + path.substr(nameStart) + "." +
                             std::to_string(GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        name =
            WideText(stem + std::to_string(now.QuadPart) + "-" + std::to_string(attempt) + ".tmp");
        // Not shared: nobody reads it half-written.
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The folder does not let us create a file, but the file itself may be written: write it in
// place, opened without sharing, which keeps a second writer out until this content is whole.
void WriteInPlace(const std::wstring& wide, const std::string& path, std::string_view bytes) {
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw SystemError(path, GetLastError());
    OwnedFile file(handle, std::wstring());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        info.nNumberOfLinks > 1)
        throw FileError(path, "it changed into something other than a file of one name");
    if (!SetEndOfFile(handle)) throw SystemError(path, GetLastError());
    if (DWORD err = WriteAll(handle, bytes)) throw SystemError(path, err);
    if (DWORD err = file.Close()) throw SystemError(path, err);
}

// A reader that holds the file open without letting it be replaced (the host looking at it)
// lets go within moments; the move is tried again for a while before it counts as failed.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to, DWORD& error) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
            error != ERROR_LOCK_VIOLATION)
            return false;
        Sleep(50);
    }
    return false;
}

}  // namespace

void ReplaceFileContent(const std::string& path, std::string_view bytes) {
    if (path.empty())
        throw Error(Error::kFileAccess, "a file with an empty name cannot be opened for writing");
    const std::wstring wide = WideText(path);
    const bool existing = CheckedTarget(wide, path);

    std::wstring temporary;
    HANDLE handle = CreateTemporary(path, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (existing && err == ERROR_ACCESS_DENIED) {
            WriteInPlace(wide, path, bytes);
            return;
        }
        throw SystemError(path, err);
    }
    OwnedFile file(handle, temporary);
    if (DWORD err = WriteAll(handle, bytes)) throw SystemError(path, err);
    // On the disk before the name points at it: a crash then leaves the old content or the new.
    if (!FlushFileBuffers(handle)) throw SystemError(path, GetLastError());
    if (DWORD err = file.Close()) throw SystemError(path, err);
    DWORD err = 0;
    if (!MoveIntoPlace(temporary, wide, err)) throw SystemError(path, err);
    file.Keep();
}

}  // namespace levelizer
