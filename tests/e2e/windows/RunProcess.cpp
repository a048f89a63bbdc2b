// Starting a process the Windows way: CreateProcessW with pipes as its standard streams, read
// and fed by threads of their own so that a full pipe never holds the child up.

#include "e2e/RunProcess.h"

#include <thread>

#include "e2e/windows/WindowsProcess.h"

namespace levelizer::e2e {

namespace {

struct Pipe {
    Handle read;
    Handle write;
    Pipe() {
        HANDLE r = nullptr, w = nullptr;
        if (!CreatePipe(&r, &w, nullptr, 0)) throw std::runtime_error("CreatePipe failed");
        read = Handle(r);
        write = Handle(w);
    }
};

void ReadAll(HANDLE from, std::string& into) {
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

}  // namespace

ProcessOutcome RunProcess(const ProcessStart& start) {
    Pipe in, out, err;
    PROCESS_INFORMATION process{};
    {
        // The child's ends: inheritable copies, closed here once it holds its own.
        Handle childIn = Inheritable(in.read.Get());
        Handle childOut = Inheritable(out.write.Get());
        Handle childErr = Inheritable(err.write.Get());
        process = StartProcess(start, childIn.Get(), childOut.Get(), childErr.Get());
    }
    Handle processHandle(process.hProcess);
    in.read.Close();
    out.write.Close();
    err.write.Close();

    ProcessOutcome outcome;
    std::thread outReader(ReadAll, out.read.Get(), std::ref(outcome.out));
    std::thread errReader(ReadAll, err.read.Get(), std::ref(outcome.err));
    // A child that stops reading makes the write fail; its input then simply ends.
    std::thread inWriter([&] {
        std::size_t done = 0;
        while (done < start.input.size()) {
            DWORD written = 0;
            const DWORD chunk =
                static_cast<DWORD>(std::min<std::size_t>(start.input.size() - done, 65536));
            if (!WriteFile(in.write.Get(), start.input.data() + done, chunk, &written, nullptr))
                break;
            done += written;
        }
        in.write.Close();
    });

    const DWORD waited =
        WaitForSingleObject(processHandle.Get(), static_cast<DWORD>(start.timeout.count()));
    if (waited != WAIT_OBJECT_0) {
        outcome.timedOut = true;
        TerminateProcess(processHandle.Get(), 1);
        WaitForSingleObject(processHandle.Get(), INFINITE);
    }
    inWriter.join();
    outReader.join();
    errReader.join();
    DWORD code = 0;
    if (!outcome.timedOut && GetExitCodeProcess(processHandle.Get(), &code))
        outcome.exitCode = static_cast<int>(code);
    return outcome;
}

}  // namespace levelizer::e2e
