#pragma once

// A stand-in for a SQL Server's login, just enough to see what a driver puts on the wire: it
// listens on 127.0.0.1 (a port of the system's choosing), answers the pre-login without
// encryption, decodes the LOGIN7 packet that follows and refuses the login with an error
// token, then closes the connection. It stops by itself after its lifetime, so a test that
// goes wrong cannot hang on it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace levelizer::testing {

// The fields of a LOGIN7 packet that tell who logs in where.
struct TdsLogin {
    std::uint32_t tdsVersion = 0;
    bool integratedSecurity = false;  // fIntSecurity: a Windows (SSPI / Kerberos) login
    std::size_t sspiBytes = 0;
    std::string hostName;
    std::string userName;
    std::string password;  // as the client sent it, the obscuring undone
    std::string appName;
    std::string serverName;
    std::string database;
};

class TdsListener {
public:
    enum class Behaviour {
        kRefuseLogin,  // answer the pre-login, decode the login and refuse it
        kSilent,       // take the first message of each connection and never answer, as a
                       // server that hangs
    };
    // Listens on `address` (a loopback address) at `port`, or at a port of the system's choosing
    // for 0.
    explicit TdsListener(Behaviour behaviour = Behaviour::kRefuseLogin,
                         std::chrono::milliseconds lifetime = std::chrono::seconds(15),
                         const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~TdsListener();
    TdsListener(const TdsListener&) = delete;
    TdsListener& operator=(const TdsListener&) = delete;

    std::uint16_t Port() const { return port_; }
    // The text of the error token that refuses every login. It names the user and the
    // password it received, as a careless server might, so that a test can check that the
    // password never travels on.
    static std::string RefusalText(const TdsLogin& login);

    // Stops listening and waits for the listener to end; then the counts below are final.
    void Stop();
    int PreLogins() const;
    std::vector<TdsLogin> Logins() const;
    // The packet type of the first message of every connection, in order (0x12 pre-login,
    // 0x10 a TDS 7 login; anything else is the Sybase protocol).
    std::vector<int> FirstMessages() const;

private:
    void Run();
    void Serve(int client);

    Behaviour behaviour_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    int preLogins_ = 0;
    std::vector<int> firstMessages_;
    std::vector<int> held_;  // the connections a silent listener keeps open
    std::vector<TdsLogin> logins_;
    std::thread thread_;
};

// A stand-in for the SQL Server Browser on UDP port 1434 of a loopback address: it answers a
// client's question for a named instance (CLNT_UCAST_INST) with the TCP port of that instance,
// as a server with named instances does, and remembers the names it was asked for.
class BrowserResponder {
public:
    BrowserResponder(const std::string& address, std::uint16_t instancePort,
                     std::chrono::milliseconds lifetime = std::chrono::seconds(15));
    ~BrowserResponder();
    BrowserResponder(const BrowserResponder&) = delete;
    BrowserResponder& operator=(const BrowserResponder&) = delete;

    std::vector<std::string> InstancesAskedFor() const;

private:
    void Run();

    int socket_ = -1;
    std::uint16_t instancePort_;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
    std::thread thread_;
};

}  // namespace levelizer::testing
