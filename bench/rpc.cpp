// The RPC server under load: getblockcount calls per second over one keep-alive connection, and
// over eight connections in parallel, on loopback.

#include "benchchainstate.h"

#include "rpc/server.h"
#include "util/args.h"
#include "util/strencodings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

// One server for the whole run, its debug log in a directory of its own.
class CBenchServer
{
public:
    CBenchServer()
    {
        char szDir[] = "/tmp/solvenar-bench-XXXXXX";
        if (!mkdtemp(szDir)) throw std::runtime_error("mkdtemp failed");
        mapArgValues["-datadir"] = szDir;
        CRPCServerOptions options;
        options.strPassword = "benchpassword";
        options.strAuthExpected = "bench:benchpassword";
        options.nPort = 0;
        std::string strError;
        if (!server.Start(options, strError)) throw std::runtime_error(strError);
        thread = std::thread([this] { server.Run(); });
    }
    uint16_t Port() const { return server.GetPort(); }

    static CBenchServer& Get()
    {
        static CBenchServer* pserver = new CBenchServer(); // serves until the process ends
        return *pserver;
    }

private:
    CRPCServer server;
    std::thread thread;
};

class CKeepAliveClient
{
public:
    explicit CKeepAliveClient(uint16_t nPort)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(nPort);
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
            throw std::runtime_error("connect");
        int nOne = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
        const std::string strBody = "{\"method\":\"getblockcount\",\"params\":[],\"id\":1}";
        strRequest = "POST / HTTP/1.1\r\nAuthorization: Basic " + BytesToBase64("bench:benchpassword") +
                     "\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" + strBody;
    }
    ~CKeepAliveClient() { close(fd); }

    // One call and its whole reply.
    void Call()
    {
        if (send(fd, strRequest.data(), strRequest.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(strRequest.size()))
            throw std::runtime_error("send");
        strBuffer.clear();
        size_t nHeadEnd = std::string::npos, nTotal = 0;
        char buf[4096];
        while (nHeadEnd == std::string::npos || strBuffer.size() < nTotal) {
            ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) throw std::runtime_error("connection closed");
            strBuffer.append(buf, static_cast<size_t>(n));
            if (nHeadEnd == std::string::npos &&
                (nHeadEnd = strBuffer.find("\r\n\r\n")) != std::string::npos) {
                size_t nPos = strBuffer.find("Content-Length: ");
                nTotal = nHeadEnd + 4 + std::stoul(strBuffer.substr(nPos + 16));
            }
        }
    }

private:
    int fd;
    std::string strRequest;
    std::string strBuffer;
};

void BM_GetBlockCountKeepAlive(benchmark::State& state)
{
    CKeepAliveClient client(CBenchServer::Get().Port());
    for (auto _ : state)
        client.Call();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetBlockCountKeepAlive)->UseRealTime();
BENCHMARK(BM_GetBlockCountKeepAlive)->Threads(8)->UseRealTime();

} // namespace
