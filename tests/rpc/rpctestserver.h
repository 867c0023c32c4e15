#ifndef SOLVENAR_TESTS_RPC_RPCTESTSERVER_H
#define SOLVENAR_TESTS_RPC_RPCTESTSERVER_H

// An RPC server on a free loopback port for the length of a test, and a raw client socket that
// speaks to it byte for byte.

#include "rpc/server.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace rpctest {

inline const char* const TEST_USER = "tester";
inline const char* const TEST_PASSWORD = "pw123456"; // 8 characters: failed logins pause

inline CRPCServerOptions TestServerOptions()
{
    CRPCServerOptions options;
    options.strPassword = TEST_PASSWORD;
    options.strAuthExpected = std::string(TEST_USER) + ":" + TEST_PASSWORD;
    options.nPort = 0;
    return options;
}

// Serves on its own thread from construction to destruction.
class CTestServer
{
public:
    explicit CTestServer(const CRPCServerOptions& options = TestServerOptions())
    {
        std::string strError;
        if (!server.Start(options, strError))
            throw std::runtime_error("cannot start the test server: " + strError);
        thread = std::thread([this] { server.Run(); });
    }
    ~CTestServer() { StopAndWait(); }
    CTestServer(const CTestServer&) = delete;
    CTestServer& operator=(const CTestServer&) = delete;

    uint16_t Port() const { return server.GetPort(); }
    size_t ConnectionCount() const { return server.ConnectionCount(); }

    // Stops the server and waits until it has closed every connection.
    void StopAndWait()
    {
        if (!thread.joinable()) return;
        server.Stop();
        thread.join();
    }

private:
    CRPCServer server;
    std::thread thread;
};

// One reply as read from the socket.
struct CRawReply
{
    std::string strHead; // status line and headers, up to and without the empty line
    std::string strBody;
    bool fComplete = false;

    std::string StatusLine() const { return strHead.substr(0, strHead.find("\r\n")); }
    bool HasHeader(const std::string& strLine) const
    {
        return (strHead + "\r\n").find("\r\n" + strLine + "\r\n") != std::string::npos;
    }
};

class CRawClient
{
public:
    explicit CRawClient(uint16_t nPort, const char* pszAddress = "127.0.0.1")
    {
        bool fV6 = std::string(pszAddress).find(':') != std::string::npos;
        fd = socket(fV6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (fd < 0) throw std::runtime_error("socket failed");
        int nResult;
        if (fV6) {
            sockaddr_in6 addr{};
            addr.sin6_family = AF_INET6;
            addr.sin6_port = htons(nPort);
            inet_pton(AF_INET6, pszAddress, &addr.sin6_addr);
            nResult = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        } else {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(nPort);
            inet_pton(AF_INET, pszAddress, &addr.sin_addr);
            nResult = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        }
        if (nResult != 0) {
            close(fd);
            throw std::runtime_error(std::string("cannot connect to ") + pszAddress);
        }
    }
    ~CRawClient() { close(fd); }
    CRawClient(const CRawClient&) = delete;
    CRawClient& operator=(const CRawClient&) = delete;

    void Send(const std::string& str)
    {
        size_t nSent = 0;
        while (nSent < str.size()) {
            ssize_t n = send(fd, str.data() + nSent, str.size() - nSent, MSG_NOSIGNAL);
            if (n <= 0) return;
            nSent += static_cast<size_t>(n);
        }
    }

    // Sends nothing more: the server reads the end of the stream after what was sent.
    void ShutdownWrite() { shutdown(fd, SHUT_WR); }

    // One reply framed by its Content-Length; fComplete is false when the connection ended first.
    CRawReply ReadReply()
    {
        CRawReply reply;
        size_t nEnd;
        while ((nEnd = strBuffer.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return reply;
        reply.strHead = strBuffer.substr(0, nEnd);
        strBuffer.erase(0, nEnd + 4);
        size_t nLength = 0;
        size_t nPos = reply.strHead.find("Content-Length: ");
        if (nPos != std::string::npos) nLength = std::stoul(reply.strHead.substr(nPos + 16));
        while (strBuffer.size() < nLength)
            if (!Fill()) return reply;
        reply.strBody = strBuffer.substr(0, nLength);
        strBuffer.erase(0, nLength);
        reply.fComplete = true;
        return reply;
    }

    // Whether the server has closed the connection (waiting for it up to ten seconds).
    bool ClosedByServer()
    {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 10000) <= 0) return false;
        char c;
        return recv(fd, &c, 1, 0) <= 0;
    }

    // Whether anything arrives within the time.
    bool Readable(int nMillis)
    {
        pollfd pfd{fd, POLLIN, 0};
        return poll(&pfd, 1, nMillis) > 0;
    }

private:
    bool Fill()
    {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 10000) <= 0) return false;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) return false;
        strBuffer.append(buf, static_cast<size_t>(n));
        return true;
    }

    int fd;
    std::string strBuffer;
};

// A POST of the body with the test credentials (or the given authorization line).
inline std::string Post(const std::string& strBody, const std::string& strExtraHeaders = "",
                        const std::string& strProtocol = "HTTP/1.1")
{
    return "POST / " + strProtocol + "\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
           BytesToBase64(std::string(TEST_USER) + ":" + TEST_PASSWORD) + "\r\n" + strExtraHeaders +
           "Content-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" + strBody;
}

} // namespace rpctest

#endif // SOLVENAR_TESTS_RPC_RPCTESTSERVER_H
