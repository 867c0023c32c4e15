// A stand-in SOCKS proxy for the tests: it listens on 127.0.0.1 at an ephemeral port, accepts one
// connection, and plays a script of steps (read n bytes, write bytes, stay silent, close) on a
// thread of its own, keeping every byte it read.
#ifndef SOLVENAR_TESTS_NET_FAKEPROXY_H
#define SOLVENAR_TESTS_NET_FAKEPROXY_H

#include "compat/socket.h"
#include "net/netaddress.h"

#include "common/testbytes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A listening socket on 127.0.0.1 at a port the system chose.
inline SOCKET ListenOnLoopback(uint16_t& nPortOut)
{
    SOCKET hListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (hListen == INVALID_SOCKET) throw std::runtime_error("socket failed");
    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t nLen = sizeof(addr);
    if (bind(hListen, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0 || listen(hListen, 4) != 0 ||
        getsockname(hListen, reinterpret_cast<struct sockaddr*>(&addr), &nLen) != 0)
        throw std::runtime_error("cannot listen on loopback");
    nPortOut = ntohs(addr.sin_port);
    return hListen;
}

inline CService LoopbackService(uint16_t nPort)
{
    struct in_addr a;
    a.s_addr = htonl(INADDR_LOOPBACK);
    return CService(a, nPort);
}

class CFakeProxy
{
public:
    struct Step
    {
        enum Kind
        {
            READ,   // read exactly n bytes (fewer when the client closes)
            WRITE,  // write the bytes
            SILENT, // say nothing until the client closes the connection
        } kind;
        size_t nRead = 0;
        std::string hex;
    };
    static Step Read(size_t n) { return {Step::READ, n, ""}; }
    static Step Write(const std::string& hex) { return {Step::WRITE, 0, hex}; }
    static Step Silent() { return {Step::SILENT, 0, ""}; }

    explicit CFakeProxy(std::vector<Step> vStepsIn) : vSteps(std::move(vStepsIn))
    {
        hListen = ListenOnLoopback(nPort);
        thread = std::thread([this] { Run(); });
    }
    ~CFakeProxy()
    {
        fStop = true;
        thread.join();
        CloseSocket(hListen);
    }
    CFakeProxy(const CFakeProxy&) = delete;
    CFakeProxy& operator=(const CFakeProxy&) = delete;

    CService Address() const { return LoopbackService(nPort); }
    // Everything read from the client, as hex; complete once the client is done.
    std::string ReceivedHex()
    {
        WaitDone();
        return HexOf(vReceived.begin(), vReceived.end());
    }

private:
    std::vector<Step> vSteps;
    SOCKET hListen;
    uint16_t nPort;
    std::thread thread;
    std::atomic<bool> fStop{false};
    std::atomic<bool> fDone{false};
    bool fAccepted = false;
    std::vector<unsigned char> vReceived;

    void WaitDone()
    {
        while (!fDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Waits for the socket to become readable; false when the test is over.
    bool WaitReadable(SOCKET h)
    {
        while (!fStop) {
            struct pollfd pfd = {h, POLLIN, 0};
            if (poll(&pfd, 1, 20) > 0) return true;
        }
        return false;
    }

    void Run()
    {
        SOCKET hClient = INVALID_SOCKET;
        if (WaitReadable(hListen)) {
            hClient = accept(hListen, nullptr, nullptr);
            fAccepted = hClient != INVALID_SOCKET;
        }
        bool fOpen = fAccepted;
        for (const Step& step : vSteps) {
            if (!fOpen) break;
            if (step.kind == Step::READ) {
                size_t nLeft = step.nRead;
                while (nLeft > 0 && fOpen) {
                    unsigned char buf[512];
                    if (!WaitReadable(hClient)) {
                        fOpen = false;
                        break;
                    }
                    ssize_t n = recv(hClient, buf, std::min(nLeft, sizeof(buf)), 0);
                    if (n <= 0) {
                        fOpen = false;
                        break;
                    }
                    vReceived.insert(vReceived.end(), buf, buf + n);
                    nLeft -= static_cast<size_t>(n);
                }
            } else if (step.kind == Step::WRITE) {
                std::vector<unsigned char> v = HexBytes(step.hex);
                if (send(hClient, v.data(), v.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(v.size())) fOpen = false;
            } else {
                // Silent: keep the connection open until the client gives up.
                while (fOpen && WaitReadable(hClient)) {
                    unsigned char buf[512];
                    ssize_t n = recv(hClient, buf, sizeof(buf), 0);
                    if (n <= 0) break;
                    vReceived.insert(vReceived.end(), buf, buf + n);
                }
                fOpen = false;
            }
        }
        // The script is over: the client sees the end of the connection (a short reply stays
        // short); whatever it still sends is kept until it closes or the test ends.
        if (fOpen) shutdown(hClient, SHUT_WR);
        while (fOpen && WaitReadable(hClient)) {
            unsigned char buf[512];
            ssize_t n = recv(hClient, buf, sizeof(buf), 0);
            if (n <= 0) break;
            vReceived.insert(vReceived.end(), buf, buf + n);
        }
        if (hClient != INVALID_SOCKET) CloseSocket(hClient);
        fDone = true;
    }
};

#endif // SOLVENAR_TESTS_NET_FAKEPROXY_H
