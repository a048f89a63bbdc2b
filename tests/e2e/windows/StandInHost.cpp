// A stand-in for the host on Windows: a GUI process without a console that starts the program
// as the host does (CreateProcessW, no console, no standard handles), then acts as the person
// in front of the desktop: every message box the program shows is read (caption and text)
// and closed with OK, until the program ends. What it saw goes to a report file, one line each:
//
//   desktop none                   no window can be made here (wine without a display)
//   box <caption>|<text>           a line end in the text written as \n
//   exit <status>                  or "timeout" when the program outlived the limit
//
//   levelizer_stand_in_host.exe REPORT PROGRAM [ARGUMENT...]

#include <windows.h>
// After windows.h, which WIN32_LEAN_AND_MEAN keeps from bringing it in.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// As the host writes a command line: each argument that is empty or holds a blank in quotes.
std::wstring CommandLine(const std::vector<std::wstring>& words) {
    std::wstring line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool quoted =
            i == 0 || words[i].empty() || words[i].find_first_of(L" \t") != std::wstring::npos;
        if (i > 0) line += L' ';
        line += quoted ? L"\"" + words[i] + L"\"" : words[i];
    }
    return line;
}

struct Search {
    DWORD process;
    HWND box;
};

// A visible dialog of the program's own: a message box.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner == search->process && IsWindowVisible(window) &&
        std::wstring(className) == L"#32770") {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// A message box keeps its text in the static control 0xFFFF.
std::string Describe(HWND box) {
    std::string text = Utf8(TextOf(GetDlgItem(box, 0xFFFF)));
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;)
        text.replace(at, 1, "\\n");
    return "box " + Utf8(TextOf(box)) + "|" + text;
}

bool DesktopCanShowAWindow() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words || count < 3) return 2;
    FILE* report = _wfopen(words[1], L"wb");
    if (!report) return 2;
    std::vector<std::wstring> program(words + 2, words + count);
    LocalFree(words);

    if (!DesktopCanShowAWindow()) {
        std::fputs("desktop none\n", report);
        std::fclose(report);
        return 0;
    }

    std::wstring line = CommandLine(program);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;  // and every one of them null
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &start, &child)) {
        std::fprintf(report, "cannot start: error %lu\n", GetLastError());
        std::fclose(report);
        return 2;
    }
    CloseHandle(child.hThread);

    // Each box is read once it is up, then closed as a person would, by its OK button.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    bool ended = false;
    while (!ended && GetTickCount64() < deadline) {
        ended = WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0;
        Search search{child.dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (ended || !search.box) continue;
        Sleep(200);  // the box is drawn whole before it is read
        std::fprintf(report, "%s\n", Describe(search.box).c_str());
        std::fflush(report);
        PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Gone before the next look, so that it is not read twice.
        for (int i = 0; i < 50 && IsWindow(search.box) && IsWindowVisible(search.box); ++i)
            Sleep(100);
    }
    DWORD status = 0;
    if (ended && GetExitCodeProcess(child.hProcess, &status)) {
        std::fprintf(report, "exit %lu\n", status);
    } else {
        TerminateProcess(child.hProcess, 99);
        std::fputs("timeout\n", report);
    }
    CloseHandle(child.hProcess);
    std::fclose(report);
    return 0;
}
