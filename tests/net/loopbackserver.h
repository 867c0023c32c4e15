// A scripted TCP server on 127.0.0.1 (an ephemeral port) for the text protocols the node speaks as
// a client: each accepted connection is handed to the script on the server's own thread and closed
// when the script returns.
#ifndef SOLVENAR_TESTS_NET_LOOPBACKSERVER_H
#define SOLVENAR_TESTS_NET_LOOPBACKSERVER_H

#include "compat/socket.h"
#include "net/fakeproxy.h"
#include "net/netaddress.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace nettest {

// Writes the whole text; false when the other end is gone.
inline bool SendText(SOCKET hSocket, const std::string& str)
{
    size_t nDone = 0;
    while (nDone < str.size()) {
        const ssize_t n = send(hSocket, str.data() + nDone, str.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// Reads one line ended by CR or LF (empty lines skipped); false when the other end closes first or
// nothing comes within nTimeoutMillis.
inline bool ReadClientLine(SOCKET hSocket, std::string& strLine, int nTimeoutMillis = 5000)
{
    strLine.clear();
    while (true) {
        struct pollfd pfd = {hSocket, POLLIN, 0};
        if (poll(&pfd, 1, nTimeoutMillis) <= 0) return false;
        char c;
        if (recv(hSocket, &c, 1, 0) != 1) return false;
        if (c == '\r' || c == '\n') {
            if (!strLine.empty()) return true;
            continue;
        }
        strLine += c;
    }
}

// Reads until the client has sent nothing for nQuietMillis (or has closed); what it sent.
inline std::string ReadUntilQuiet(SOCKET hSocket, int nQuietMillis = 200)
{
    std::string str;
    while (true) {
        struct pollfd pfd = {hSocket, POLLIN, 0};
        if (poll(&pfd, 1, nQuietMillis) <= 0) return str;
        char buf[4096];
        const ssize_t n = recv(hSocket, buf, sizeof(buf), 0);
        if (n <= 0) return str;
        str.append(buf, static_cast<size_t>(n));
    }
}

class CLoopbackServer
{
public:
    // Serves up to nConnections connections, one after the other; gives up waiting for the next
    // after 20 seconds.
    explicit CLoopbackServer(std::function<void(SOCKET)> fnServeIn, int nConnections = 1)
        : fnServe(std::move(fnServeIn))
    {
        hListen = ListenOnLoopback(nPort);
        thread = std::thread([this, nConnections]() {
            for (int i = 0; i < nConnections && !fStop; i++) {
                struct pollfd pfd = {hListen, POLLIN, 0};
                if (poll(&pfd, 1, 20000) <= 0) return;
                SOCKET hSocket = accept(hListen, nullptr, nullptr);
                if (hSocket == INVALID_SOCKET) return;
                nAccepted++;
                fnServe(hSocket);
                CloseSocket(hSocket);
            }
        });
    }

    ~CLoopbackServer()
    {
        fStop = true;
        ::shutdown(hListen, SHUT_RDWR);
        thread.join();
        CloseSocket(hListen);
    }

    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    uint16_t Port() const { return nPort; }
    CService Address() const { return LoopbackService(nPort); }
    int Accepted() const { return nAccepted; }

private:
    std::function<void(SOCKET)> fnServe;
    SOCKET hListen;
    uint16_t nPort = 0;
    std::atomic<bool> fStop{false};
    std::atomic<int> nAccepted{0};
    std::thread thread;
};

} // namespace nettest

#endif // SOLVENAR_TESTS_NET_LOOPBACKSERVER_H
