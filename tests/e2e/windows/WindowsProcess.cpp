/*
 * Starts a child with three given handles as its standard streams. StartProcess joins the pieces:
 * CommandLineFor writes the command line, EnvironmentBlockFor merges the requested changes into
 * this process's environment, and an attribute list restricts what is inherited. The handles
 * passed in must already be inheritable, which Inheritable provides for one that is not. The
 * caller has to close the process handle it gets back.
 */
#include "e2e/windows/WindowsProcess.h"

#include <cwctype>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/windows/WidePath.h"

namespace levelizer::e2e {

std::wstring CommandLineFor(const ProcessStart& start) {
    // CreateProcessW gets no separate program name and takes it from this first word, so the
    // quotes keep a path with blanks whole. It is made absolute against the test's own current
    // folder, not the child's.
    std::wstring line =
        L"\"" + std::filesystem::absolute(WideText(start.program)).wstring() + L"\"";
    for (const std::string& argument : start.arguments) {
        // The arguments /i, an empty one and "a b" become: /i "" "a b". Without quotes the empty
        // one would vanish.
        const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        line += quoted ? L" \"" + WideText(argument) + L"\"" : L" " + WideText(argument);
    }
    return line;
}

std::wstring EnvironmentBlockFor(const ProcessStart& start) {
    // Names are compared without case, as Windows compares them.
    auto upper = [](std::wstring text) {
        for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
        return text;
    };
    // Maps the upper-case name to the whole "Name=value" entry, so a change to "path" replaces
    // "Path"; the map also keeps the block sorted by name.
    std::map<std::wstring, std::wstring> variables;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        // Entries such as "=C:=C:\\dir" keep the current folder of each drive.
        const std::size_t equals = text.find(L'=', 1);
        if (equals == std::wstring::npos) continue;
        variables[upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsW(block);
    // A name without a value removes the variable from the child's environment.
    for (const auto& [name, value] : start.environment) {
        const std::wstring wideName = WideText(name);
        if (value)
            variables[upper(wideName)] = wideName + L"=" + WideText(*value);
        else
            variables.erase(upper(wideName));
    }
    // Each entry ends in a null and one more ends the block: A=1, null, B=2, null, null.
    std::wstring result;
    for (const auto& [name, entry] : variables) result += entry + L'\0';
    result += L'\0';
    return result;
}

// The original handle stays as it was; only the copy can be inherited.
Handle Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        throw std::runtime_error("cannot pass a handle on to the child");
    return Handle(copy);
}

PROCESS_INFORMATION StartProcess(const ProcessStart& start, HANDLE in, HANDLE out, HANDLE err) {
    std::wstring commandLine = CommandLineFor(start);
    std::wstring environment = EnvironmentBlockFor(start);
    const std::wstring folder =
        start.workingDirectory.empty() ? std::wstring() : WideText(start.workingDirectory);

    // Only the three standard handles go to the child, not whatever else happens to be
    // inheritable in the test program at that moment.
    HANDLE handles[3] = {in, out, err};
    // This first call is expected to fail; it only reports how many bytes the list needs.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    // The list lives in storage and refers to the handles array, so both must last until it is
    // deleted.
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
        !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                   sizeof handles, nullptr, nullptr))
        throw std::runtime_error("cannot prepare the handles of the child");

    STARTUPINFOEXW info{};
    // The size of the extended structure, as EXTENDED_STARTUPINFO_PRESENT requires.
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = in;
    info.StartupInfo.hStdOutput = out;
    info.StartupInfo.hStdError = err;
    info.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(
        nullptr, commandLine.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW,
        environment.data(), folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &process);
    // Read at once, before the clean-up can change the last error.
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!started)
        throw std::runtime_error("cannot start " + start.program + ": error " +
                                 std::to_string(error));
    // Only hProcess and the ids remain usable in the result.
    CloseHandle(process.hThread);
    return process;
}

}  // namespace levelizer::e2e
