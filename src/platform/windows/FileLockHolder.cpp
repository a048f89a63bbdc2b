#include "platform/FileLockHolder.h"

namespace levelizer {

// Windows tells no process which other process holds a byte-range lock on a file.
std::optional<FileLockHolder> OtherProcessLocking(std::span<const std::string>) {
    return std::nullopt;
}

}  // namespace levelizer
