// Shutting down the sockets opened since a snapshot: a call blocked on one of them on another
// thread comes back at once, and the sockets that were open before are left alone.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/OpenSockets.h"

namespace levelizer {
namespace {

using namespace std::chrono_literals;

// A connected pair of TCP sockets on the loopback, closed with the object.
struct LoopbackPair {
    LoopbackPair() {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback listener");
        client = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no loopback connection");
        server = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~LoopbackPair() {
        close(client);
        close(server);
    }
    int client = -1;
    int server = -1;
};

// Waits on another thread for a byte that the peer never sends.
std::future<ssize_t> BlockedRead(int socket) {
    return std::async(std::launch::async, [socket] {
        char byte = 0;
        return recv(socket, &byte, 1, 0);
    });
}

TEST(OpenSockets, ShutDownEndsACallBlockedOnASocketOpenedSinceAndLeavesTheOthers) {
    LoopbackPair before;
    const OpenSockets snapshot = OpenSockets::Now();
    LoopbackPair since;
    auto blockedSince = BlockedRead(since.client);
    auto blockedBefore = BlockedRead(before.client);
    ASSERT_EQ(blockedSince.wait_for(200ms), std::future_status::timeout);

    // Both ends of the later pair are this process's.
    EXPECT_EQ(snapshot.ShutDownThoseOpenedSince(), 2u);
    ASSERT_EQ(blockedSince.wait_for(5s), std::future_status::ready) << "the read was not ended";
    EXPECT_EQ(blockedSince.get(), 0) << "a shut-down socket reads as closed";

    EXPECT_EQ(blockedBefore.wait_for(200ms), std::future_status::timeout)
        << "a socket open before the snapshot was shut down";
    const char byte = 'x';
    ASSERT_EQ(send(before.server, &byte, 1, 0), 1);
    EXPECT_EQ(blockedBefore.get(), 1);
}

}  // namespace
}  // namespace levelizer
