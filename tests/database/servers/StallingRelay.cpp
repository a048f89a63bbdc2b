/*
 * Forwards TCP connections on loopback between clients and one server port, and can hold back
 * either direction after a set number of bytes. One thread accepts connections and starts two
 * pumps for each, one per direction. A pump asks for an allowance, receives at most that much,
 * charges it to the direction's budget and sends it on. The budgets, the stop flag and the lists
 * of sockets and threads are shared under one mutex.
 */
#include "database/servers/StallingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace levelizer::testing {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

StallingRelay::StallingRelay(int serverPort) : serverPort_(serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 has the kernel pick a free port; getsockname then reads the choice back into the same
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        listen(listener_, 16) ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length))
        throw std::runtime_error("the relay cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

StallingRelay::~StallingRelay() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int s : sockets_) shutdown(s, SHUT_RDWR);
    }
    ended_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    // The acceptor is joined first because it alone adds to the two lists, which are then stable
    // without the lock. Sockets are closed only after the pumps have ended, so no pump can use a
    // descriptor number that has been given out again.
    acceptor_.join();
    for (std::thread& thread : threads_) thread.join();
    for (const int s : sockets_) close(s);
    close(listener_);
}

void StallingRelay::StallAfter(Direction direction, std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    limited_[direction] = true;
    budget_[direction] = bytes;
}

bool StallingRelay::Stalled(Direction direction) const {
    const std::lock_guard lock(mutex_);
    // With a budget of 0 this holds at once, before a byte has arrived.
    return limited_[direction] && budget_[direction] == 0;
}

void StallingRelay::Accept() {
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;  // shut down: the relay ends
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(serverPort_);
        const std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        sockets_.push_back(server);
        // Each piece goes on as it came, without waiting to be joined by the next.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // A connection accepted after the destructor's sweep was not shut down there, so it must
        // get no pumps; its sockets are still closed at the end.
        if (stopping_ ||
            connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            shutdown(client, SHUT_RDWR);
            continue;
        }
        threads_.emplace_back([this, client, server] { Pump(client, server, kToServer); });
        threads_.emplace_back([this, client, server] { Pump(server, client, kToClient); });
    }
}

std::size_t StallingRelay::Allowance(Direction direction, std::size_t wanted) {
    std::unique_lock lock(mutex_);
    if (!limited_[direction]) return stopping_ ? 0 : wanted;
    // A stalled way reads nothing more either, so the sender's buffers fill up and it blocks,
    // as behind a server that stopped reading.
    ended_.wait(lock, [&] { return stopping_ || budget_[direction] > 0; });
    if (stopping_) return 0;
    // With 100 bytes left and 65536 wanted, the pump may read 100.
    return std::min(wanted, budget_[direction]);
}

void StallingRelay::Spend(Direction direction, std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    // The budget may have shrunk since the allowance was given, through StallAfter or another
    // connection's pump; the clamp keeps the unsigned count from wrapping.
    if (limited_[direction]) budget_[direction] -= std::min(bytes, budget_[direction]);
}

void StallingRelay::Pump(int from, int to, Direction direction) {
    char buffer[65536];
    for (;;) {
        const std::size_t allowed = Allowance(direction, sizeof buffer);
        if (allowed == 0) return;  // the relay ends
        const ssize_t got = recv(from, buffer, allowed, 0);
        if (got <= 0) break;
        Spend(direction, static_cast<std::size_t>(got));
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t now =
                send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (now <= 0) return;
            sent += now;
        }
    }
    // One side has closed: so does the other, as through a real network.
    shutdown(from, SHUT_RDWR);
    // A pump waiting in recv for the opposite direction wakes and ends too.
    shutdown(to, SHUT_RDWR);
}

}  // namespace levelizer::testing
