#pragma once

// A TCP relay of the tests' own between the program and the test server, which can stop
// forwarding one way as a hung server or a network that drops everything does: the connection
// stays open, only the bytes stop. The program is pointed at the relay's port.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace levelizer::testing {

class StallingRelay {
public:
    enum Direction { kToServer = 0, kToClient = 1 };

    // Listens on a free port of 127.0.0.1 and forwards every connection to `serverPort`.
    explicit StallingRelay(int serverPort);
    // Ends every connection (the server then rolls back what they left open) and its threads.
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    int Port() const { return port_; }
    // Once `bytes` more have gone this way (over all connections, new ones too), no more do.
    void StallAfter(Direction direction, std::size_t bytes);
    // Whether a stall has begun: its budget is spent.
    bool Stalled(Direction direction) const;

private:
    void Accept();
    void Pump(int from, int to, Direction direction);
    // How many of `wanted` bytes may go this way now; waits while none may. 0 once the relay
    // ends.
    std::size_t Allowance(Direction direction, std::size_t wanted);
    void Spend(Direction direction, std::size_t bytes);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool stopping_ = false;
    bool limited_[2] = {false, false};
    std::size_t budget_[2] = {0, 0};
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace levelizer::testing
