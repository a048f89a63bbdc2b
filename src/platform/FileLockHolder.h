#pragma once

#include <optional>
#include <span>
#include <string>

namespace levelizer {

// A process that holds a lock on a file, as the system tells it: its number and the name of
// its program.
struct FileLockHolder {
    long pid = 0;
    std::string program;  // empty when the system does not say
};

// Another process than this one that holds a lock on one of these files, so that a wait for a
// lock can say whose lock it is. Nothing when no other process holds one, or where the system
// does not tell (Windows). Looks at nothing it could disturb: no file is opened, so no lock of
// this process is let go.
std::optional<FileLockHolder> OtherProcessLocking(std::span<const std::string> paths);

// "process 4242 (sqlite3)", as messages name a holder.
std::string HolderText(const FileLockHolder& holder);

}  // namespace levelizer
