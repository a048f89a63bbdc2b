#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace levelizer {

// The stream sockets the process has open at one moment, so that the sockets a library opened
// afterwards (a database driver's connection to its server) can be told from those before.
class OpenSockets {
public:
    static OpenSockets Now();

    // Shuts down both directions of every stream socket that is open now but was not open at
    // this snapshot, so that a call blocked on one of them on any thread returns at once with a
    // failure. The last resort against a peer that stops answering and a driver that has no
    // way to end such a call: the socket stays open (its owner closes it), only its traffic
    // ends. How many sockets were shut down; none where the system cannot tell (Windows).
    std::size_t ShutDownThoseOpenedSince() const;

private:
    struct Socket {
        int descriptor;
        std::uint64_t identity;  // tells a socket from a later one given the same number
    };
    std::vector<Socket> sockets_;
};

}  // namespace levelizer
