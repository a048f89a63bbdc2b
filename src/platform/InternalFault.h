#pragma once

#include <stdexcept>
#include <string>

namespace levelizer {

// A fault of the program itself: one of its parts broke what another part relies on (a block
// of rows filled past its size, fewer level cells than the layout reads, parent links read
// before they were made). No setting, source row or database causes one, so it carries none of
// the host's error numbers, and no catch takes it for a refused row or a failed step: it ends
// the run at the process entry, which says it is the program's own fault.
class InternalFault : public std::logic_error {
public:
    explicit InternalFault(const std::string& what) : std::logic_error(what) {}
};

}  // namespace levelizer
