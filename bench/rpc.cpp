// The RPC server under load: getblockcount calls per second over one keep-alive connection, and
// over eight connections in parallel, on loopback; and the same against a plain server of the same
// shape (a thread per connection, kept-alive connections, a fixed 40-byte body) that does nothing
// but frame HTTP, which is the ceiling any RPC path can reach here. BM_RpcAgainstPlainServer
// interleaves rounds of both and reports the median ratio of their rates ("ratio").

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "rpc/http.h"
#include "rpc/jsonread.h"
#include "rpc/messages.h"
#include "rpc/server.h"
#include "util/args.h"
#include "util/strencodings.h"

#include <boost/asio/buffers_iterator.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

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

// The plain server: blocking accepts on its own thread, a thread per connection that reads each
// request's head up to the empty line, then its Content-Length bytes, and answers the fixed reply.
class CPlainServer
{
public:
    CPlainServer() : acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
    {
        thread = std::thread([this] { AcceptLoop(); });
    }
    uint16_t Port() const { return acceptor.local_endpoint().port(); }

    static CPlainServer& Get()
    {
        static CPlainServer* pserver = new CPlainServer(); // serves until the process ends
        return *pserver;
    }

private:
    void AcceptLoop()
    {
        for (;;) {
            auto psocket = std::make_shared<tcp::socket>(io);
            acceptor.accept(*psocket);
            std::thread([psocket] { Serve(*psocket); }).detach();
        }
    }

    static void Serve(tcp::socket& socket)
    {
        static const std::string strReply = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 40\r\n"
                                            "Content-Type: application/json\r\n\r\n"
                                            "{\"result\":91,\"error\":null,\"id\":1}       ";
        asio::streambuf buf;
        boost::system::error_code ec;
        for (;;) {
            size_t nHead = asio::read_until(socket, buf, "\r\n\r\n", ec);
            if (ec) return;
            std::string strHead(asio::buffers_begin(buf.data()), asio::buffers_begin(buf.data()) + nHead);
            buf.consume(nHead);
            size_t nLength = 0;
            size_t nPos = strHead.find("Content-Length: ");
            if (nPos != std::string::npos) nLength = std::stoul(strHead.substr(nPos + 16));
            if (buf.size() < nLength) asio::read(socket, buf, asio::transfer_exactly(nLength - buf.size()), ec);
            if (ec) return;
            buf.consume(nLength);
            asio::write(socket, asio::buffer(strReply), ec);
            if (ec) return;
        }
    }

    asio::io_context io;
    tcp::acceptor acceptor;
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
    CKeepAliveClient(const CKeepAliveClient&) = delete;
    CKeepAliveClient& operator=(const CKeepAliveClient&) = delete;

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

void BM_PlainServerKeepAlive(benchmark::State& state)
{
    CKeepAliveClient client(CPlainServer::Get().Port());
    for (auto _ : state)
        client.Call();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainServerKeepAlive)->UseRealTime();
BENCHMARK(BM_PlainServerKeepAlive)->Threads(8)->UseRealTime();

// Calls per second of nCalls calls on each of the clients at once.
double RateOf(std::vector<std::unique_ptr<CKeepAliveClient>>& vClients, int nCalls)
{
    const auto tStart = std::chrono::steady_clock::now();
    std::vector<std::thread> vThreads;
    for (auto& pclient : vClients)
        vThreads.emplace_back([&pclient, nCalls] {
            for (int i = 0; i < nCalls; i++)
                pclient->Call();
        });
    for (std::thread& thread : vThreads)
        thread.join();
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    return static_cast<double>(nCalls) * static_cast<double>(vClients.size()) / dSeconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration is one round: a burst on the RPC server and one on the plain server, their order
// alternating; the counters are the medians over the rounds. range(0) is the connection count.
void BM_RpcAgainstPlainServer(benchmark::State& state)
{
    const size_t nConnections = static_cast<size_t>(state.range(0));
    const int nCalls = 1500;
    std::vector<std::unique_ptr<CKeepAliveClient>> vRpc, vPlain;
    for (size_t i = 0; i < nConnections; i++) {
        vRpc.push_back(std::make_unique<CKeepAliveClient>(CBenchServer::Get().Port()));
        vPlain.push_back(std::make_unique<CKeepAliveClient>(CPlainServer::Get().Port()));
    }
    // Both warmed up first.
    RateOf(vRpc, 200);
    RateOf(vPlain, 200);
    std::vector<double> vRatio, vRpcRate, vPlainRate;
    bool fRpcFirst = true;
    for (auto _ : state) {
        double dRpc, dPlain;
        if (fRpcFirst) {
            dRpc = RateOf(vRpc, nCalls);
            dPlain = RateOf(vPlain, nCalls);
        } else {
            dPlain = RateOf(vPlain, nCalls);
            dRpc = RateOf(vRpc, nCalls);
        }
        fRpcFirst = !fRpcFirst;
        vRatio.push_back(dRpc / dPlain);
        vRpcRate.push_back(dRpc);
        vPlainRate.push_back(dPlain);
    }
    state.counters["ratio"] = Median(vRatio);
    state.counters["rpc_per_s"] = Median(vRpcRate);
    state.counters["plain_per_s"] = Median(vPlainRate);
}
BENCHMARK(BM_RpcAgainstPlainServer)->Arg(1)->Arg(8)->Iterations(11)->UseRealTime()->Unit(benchmark::kMillisecond);

// The parts of one call that run on the connection's thread before its reply is sent, each alone:
// reading the request's head, parsing its body, and formatting the reply's body.
const char* const pszBenchBody = "{\"method\":\"getblockcount\",\"params\":[],\"id\":1}";

void BM_ReadRequestHead(benchmark::State& state)
{
    const std::string strHead = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
                                BytesToBase64("bench:benchpassword") + "\r\nContent-Length: 46\r\n\r\n";
    std::istringstream stream;
    for (auto _ : state) {
        stream.clear();
        stream.str(strHead);
        int nProto = 0;
        CHttpHeaders mapHeaders;
        ReadHttpStatusLine(stream, nProto);
        benchmark::DoNotOptimize(ReadHttpHeaders(stream, mapHeaders));
    }
}
BENCHMARK(BM_ReadRequestHead);

void BM_ParseRequestBody(benchmark::State& state)
{
    const std::string strBody = pszBenchBody;
    std::string strText;
    for (auto _ : state) {
        strText = strBody;
        CJsonRequestMembers members;
        benchmark::DoNotOptimize(ReadJsonRequest(strText, members));
    }
}
BENCHMARK(BM_ParseRequestBody);

void BM_FormatReply(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatRPCReply(CJsonValue(91), CJsonValue(), CJsonValue(1)));
}
BENCHMARK(BM_FormatReply);

} // namespace
