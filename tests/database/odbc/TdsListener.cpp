/*
 * Plays the server's side of a TDS login over TCP, and the UDP browser service that tells a client
 * the port of a named instance. Each class runs one background thread from its constructor until
 * it is stopped or its lifetime has passed. The listener's thread takes one client at a time: it
 * answers the pre-login, then decodes, refuses and records the login, or in silent mode reads one
 * message and holds the connection open unanswered. What the threads see is kept under a mutex and
 * handed out as copies. Stop() joins the listener's thread, so what is read after it is final.
 */
#include "database/odbc/TdsListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "database/odbc/OdbcText.h"

namespace levelizer::testing {

namespace {

// The first three are packet types, the first byte of a TDS header; kEndOfMessage is a bit of the
// second byte, the status.
constexpr std::uint8_t kPreLogin = 0x12;
constexpr std::uint8_t kLogin7 = 0x10;
constexpr std::uint8_t kTabularResult = 0x04;
constexpr std::uint8_t kEndOfMessage = 0x01;
constexpr std::size_t kHeaderBytes = 8;

using Bytes = std::vector<std::uint8_t>;

// Reads a little-endian number, so the bytes 34 12 give 0x1234. The checked at() throws when a
// body is too short, and Serve relies on that to drop a malformed login.
std::uint16_t Le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(Le16(b, at)) |
           (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}
void PutLe16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void PutLe32(Bytes& b, std::uint32_t v) {
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}
// Packet lengths and pre-login offsets are big-endian, unlike the fields of the login and of the
// answer tokens: 38 goes out as 00 26.
void PutBe16(Bytes& b, std::uint32_t v) {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}

// Reads exactly `count` bytes, or fails when the peer closes or stays silent.
bool ReadExactly(int fd, std::uint8_t* into, std::size_t count) {
    while (count > 0) {
        pollfd p{fd, POLLIN, 0};
        // The three seconds apply to each wait for data, not to the whole read, so a peer that
        // keeps sending slowly is not cut off.
        if (poll(&p, 1, 3000) <= 0) return false;
        const ssize_t got = recv(fd, into, count, 0);
        if (got <= 0) return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// One message: the packets up to the one marked end-of-message, joined. Type 0 on failure.
std::pair<std::uint8_t, Bytes> ReadMessage(int fd) {
    Bytes payload;
    for (;;) {
        std::uint8_t header[kHeaderBytes];
        if (!ReadExactly(fd, header, kHeaderBytes)) return {0, {}};
        // The length counts the header too: 01 08 means 264 bytes, of which 256 are payload. A
        // value below 8 would make the subtraction further down wrap around, so it is refused
        // first.
        const std::size_t length = (header[2] << 8) | header[3];
        if (length < kHeaderBytes) return {0, {}};
        const std::size_t start = payload.size();
        payload.resize(start + length - kHeaderBytes);
        if (!ReadExactly(fd, payload.data() + start, length - kHeaderBytes)) return {0, {}};
        if (header[1] & kEndOfMessage) return {header[0], payload};
    }
}

// Sends the payload as a single packet marked as the last of its message. The 16-bit length field
// must hold payload and header together, which the short answers built here do.
void SendMessage(int fd, std::uint8_t type, const Bytes& payload) {
    Bytes packet = {type, kEndOfMessage};
    PutBe16(packet, static_cast<std::uint32_t>(payload.size() + kHeaderBytes));
    packet.insert(packet.end(), {0, 0, 1, 0});  // server process id, packet id, window
    packet.insert(packet.end(), payload.begin(), payload.end());
    // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a SIGPIPE
    // that would end the test process.
    send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
}

Bytes PreLoginResponse() {
    // Options: version, encryption (not supported, so the login comes in the clear), instance,
    // MARS; then the terminator and the data.
    const std::uint8_t tokens[] = {0x00, 0x01, 0x02, 0x04};
    const Bytes data[] = {{15, 0, 0x07, 0xD0, 0, 0}, {0x02}, {0x00}, {0x00}};
    Bytes payload;
    // Four entries of five bytes (token, offset, length) and the terminator come to 21, so the
    // version data starts at 21, encryption at 27, instance at 28 and MARS at 29. Offsets count
    // from the start of the payload, without the packet header.
    std::size_t offset = 4 * 5 + 1;
    for (int i = 0; i < 4; ++i) {
        payload.push_back(tokens[i]);
        PutBe16(payload, static_cast<std::uint32_t>(offset));
        PutBe16(payload, static_cast<std::uint32_t>(data[i].size()));
        offset += data[i].size();
    }
    payload.push_back(0xFF);
    for (const auto& d : data) payload.insert(payload.end(), d.begin(), d.end());
    return payload;
}

// Follows an offset and length pair in the login's fixed part. The offset is in bytes from the
// start of the body, but the length is in UTF-16 units, so each step reads two bytes.
std::string Utf16At(const Bytes& body, std::size_t fieldAt, bool obscured = false) {
    const std::size_t offset = Le16(body, fieldAt);
    const std::size_t characters = Le16(body, fieldAt + 2);
    std::u16string text;
    for (std::size_t i = 0; i < characters; ++i) {
        std::uint8_t low = body.at(offset + 2 * i), high = body.at(offset + 2 * i + 1);
        if (obscured) {
            // The client swapped the nibbles of every byte and then XORed it with 0xA5.
            auto undo = [](std::uint8_t b) {
                // The two steps are undone in reverse order. For the letter a, 0x61 was swapped to
                // 0x16 and sent as 0xB3; here 0xB3 becomes 0x16 again and then 0x61.
                b ^= 0xA5;
                return static_cast<std::uint8_t>((b << 4) | (b >> 4));
            };
            low = undo(low);
            high = undo(high);
        }
        text.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return database::Utf16ToUtf8(text);
}

// The numbers are the fixed byte positions of the LOGIN7 layout. A body that ends before a field
// or its text throws out of at().
TdsLogin DecodeLogin7(const Bytes& body) {
    TdsLogin login;
    login.tdsVersion = Le32(body, 4);
    // The top bit of the second option byte asks for integrated security.
    login.integratedSecurity = (body.at(25) & 0x80) != 0;
    login.hostName = Utf16At(body, 36);
    login.userName = Utf16At(body, 40);
    login.password = Utf16At(body, 44, true);
    login.appName = Utf16At(body, 48);
    login.serverName = Utf16At(body, 52);
    login.database = Utf16At(body, 68);
    // Only the length of the SSPI data is taken, as position 80 holds the length and not the
    // offset.
    login.sspiBytes = Le16(body, 80);
    return login;
}

void PutUtf16(Bytes& b, const std::u16string& text) {
    for (char16_t c : text) PutLe16(b, c);
}

// An error token that refuses the login, and the done token that ends the answer.
Bytes LoginRefusal(const TdsLogin& login) {
    const bool tds72 = login.tdsVersion >= 0x72000000;  // longer line and row-count fields
    const std::u16string message = database::Utf8ToUtf16(TdsListener::RefusalText(login), "text");
    const std::u16string server = u"LISTENER";
    Bytes token;
    PutLe32(token, 18456);  // the login-failed error number
    token.push_back(1);     // state
    token.push_back(14);    // class
    // This length counts UTF-16 units, as does the one-byte length of the server name: 8 for
    // LISTENER, followed by 16 bytes.
    PutLe16(token, static_cast<std::uint32_t>(message.size()));
    PutUtf16(token, message);
    token.push_back(static_cast<std::uint8_t>(server.size()));
    PutUtf16(token, server);
    token.push_back(0);  // no procedure
    if (tds72)
        PutLe32(token, 1);
    else
        PutLe16(token, 1);
    Bytes payload = {0xAA};
    // The token is built apart because its length goes in front of it; that length leaves out the
    // type byte 0xAA and the length field itself.
    PutLe16(payload, static_cast<std::uint32_t>(token.size()));
    payload.insert(payload.end(), token.begin(), token.end());
    payload.push_back(0xFD);
    PutLe16(payload, 0x0002);  // done, with an error
    PutLe16(payload, 0);
    PutLe32(payload, 0);
    if (tds72) PutLe32(payload, 0);
    return payload;
}

}  // namespace

std::string TdsListener::RefusalText(const TdsLogin& login) {
    return "Login failed for user '" + login.userName + "' with the password '" + login.password +
           "'.";
}

TdsListener::TdsListener(Behaviour behaviour, std::chrono::milliseconds lifetime,
                         const std::string& host, std::uint16_t port)
    : behaviour_(behaviour), deadline_(std::chrono::steady_clock::now() + lifetime) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error("cannot create the listener's socket");
    const int reuse = 1;
    // Lets a fixed port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 4) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(socket_);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    // getsockname has put the bound address into the same variable, so with port 0 this is the
    // port the system picked.
    port_ = ntohs(address.sin_port);
    // The thread starts last, when the socket and the port it depends on are set.
    thread_ = std::thread([this] { Run(); });
}

TdsListener::~TdsListener() {
    Stop();
}

// Can be called again, as the destructor does after a test's own call. The join comes before the
// close, so the thread never polls a closed descriptor; it lasts until a client being served is
// done.
void TdsListener::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

void TdsListener::Run() {
    while (!stopping_ && std::chrono::steady_clock::now() < deadline_) {
        pollfd p{socket_, POLLIN, 0};
        // The short wait bounds how long an idle listener takes to notice stopping_ or its
        // deadline.
        if (poll(&p, 1, 50) <= 0) continue;
        const int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (behaviour_ == Behaviour::kSilent) {
            const auto [type, payload] = ReadMessage(client);
            std::lock_guard lock(mutex_);
            firstMessages_.push_back(type);
            // The connection stays open on purpose: closing it would tell the client at once that
            // the login failed, and its timeout would not be tested.
            held_.push_back(client);
            continue;
        }
        Serve(client);
        close(client);
    }
    // At the end of its lifetime the listener lets go of everything, even if no one stops it.
    std::lock_guard lock(mutex_);
    for (int client : held_) close(client);
    held_.clear();
}

void TdsListener::Serve(int client) {
    for (bool first = true;; first = false) {
        auto [type, payload] = ReadMessage(client);
        {
            // The lock covers only the bookkeeping, not the reading or sending, so the getters do
            // not wait for a slow client.
            std::lock_guard lock(mutex_);
            if (first) firstMessages_.push_back(type);
            if (type == kPreLogin) ++preLogins_;
        }
        // This also takes in type 0, a client that closed or fell silent, which is still recorded
        // if it was the first message.
        if (type != kPreLogin && type != kLogin7) {
            return;
        }
        if (type == kPreLogin) {
            SendMessage(client, kTabularResult, PreLoginResponse());
            // The login follows on the same connection, so the loop reads on.
            continue;
        }
        TdsLogin login;
        try {
            login = DecodeLogin7(payload);
        } catch (const std::exception&) {
            return;  // a packet too short for its own offsets
        }
        SendMessage(client, kTabularResult, LoginRefusal(login));
        std::lock_guard lock(mutex_);
        // The login is moved away only after the refusal was built from it. As the client may have
        // its answer before this line runs, Logins() is complete only after Stop().
        logins_.push_back(std::move(login));
        return;
    }
}

int TdsListener::PreLogins() const {
    std::lock_guard lock(mutex_);
    return preLogins_;
}

std::vector<int> TdsListener::FirstMessages() const {
    std::lock_guard lock(mutex_);
    return firstMessages_;
}

std::vector<TdsLogin> TdsListener::Logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
}

BrowserResponder::BrowserResponder(const std::string& host, std::uint16_t instancePort,
                                   std::chrono::milliseconds lifetime)
    : instancePort_(instancePort), deadline_(std::chrono::steady_clock::now() + lifetime) {
    socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    address.sin_port = htons(1434);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (socket_ >= 0) close(socket_);
        throw std::runtime_error("cannot take UDP port 1434 on " + host);
    }
    thread_ = std::thread([this] { Run(); });
}

BrowserResponder::~BrowserResponder() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    close(socket_);
}

void BrowserResponder::Run() {
    constexpr std::uint8_t kClientUnicastInstance = 0x04;
    constexpr std::uint8_t kServerResponse = 0x05;
    while (!stopping_ && std::chrono::steady_clock::now() < deadline_) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        std::uint8_t request[512];
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t got = recvfrom(socket_, request, sizeof request, 0,
                                     reinterpret_cast<sockaddr*>(&client), &length);
        // Other browser requests, such as one that lists all instances, get no answer.
        if (got < 1 || request[0] != kClientUnicastInstance) continue;
        std::string instance(reinterpret_cast<const char*>(request + 1),
                             static_cast<std::size_t>(got - 1));
        // The name ends at its NUL: a request of 04, SALES and 00 is 7 bytes and gives SALES.
        // Without a NUL the rest of the datagram is the name.
        instance = instance.substr(0, instance.find('\0'));
        {
            std::lock_guard lock(mutex_);
            // Recorded before the answer goes out, so a client that has its answer is already in
            // the list, even while this thread still runs.
            asked_.push_back(instance);
        }
        // The answer is a list of names and values split by semicolons. It repeats whatever
        // instance was asked for, and the value after tcp is the port the client connects to next.
        const std::string text = "ServerName;TESTHOST;InstanceName;" + instance +
                                 ";IsClustered;No;Version;16.0.1000.6;tcp;" +
                                 std::to_string(instancePort_) + ";;";
        Bytes answer = {kServerResponse};
        PutLe16(answer, static_cast<std::uint32_t>(text.size()));
        answer.insert(answer.end(), text.begin(), text.end());
        sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&client),
               length);
    }
}

std::vector<std::string> BrowserResponder::InstancesAskedFor() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

}  // namespace levelizer::testing
