// One cycle of the socket thread over many idle inbound connections on loopback: the cost of
// waiting on every socket and checking each peer when nothing moves.
#include "benchchainstate.h"
#include "benchnetstate.h"

#include "net/sockethandler.h"
#include "net/listen.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/peernode.h"
#include "util/args.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Connects nPeers clients to a listening socket in the same process, lets the handler take them
// in, then times cycles in which no peer sends anything. The settings and NetState() are shared by
// the whole process and the function runs once or more for each argument, so it ends by
// disconnecting the peers and emptying the list of listening sockets.
void SocketCycleOverIdlePeers(benchmark::State& state)
{
    const int nPeers = static_cast<int>(state.range(0));
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    // Both ends of every connection live in this process, so 1000 peers need some 2000
    // descriptors, more than a common soft limit of 1024.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    mapArgValues["-maxconnections"] = std::to_string(nPeers + 100);
    SetNetOptions(ReadNetOptions());
    NetState().fDiscoverLocal = false;

    std::string strError;
    // Port 0 lets the system pick a free port; getsockname() below finds out which.
    if (!BindListenSocket(CService("127.0.0.1:0", 0, false), strError)) {
        state.SkipWithError(strError.c_str());
        return;
    }
    struct sockaddr_in addr;
    socklen_t nLen = sizeof(addr);
    getsockname(NetState().vListenSockets.back(), reinterpret_cast<struct sockaddr*>(&addr), &nLen);

    CSocketHandler handler;
    std::vector<int> vClients;
    for (int i = 0; i < nPeers; i++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) != 0) {
            state.SkipWithError("connect failed");
            return;
        }
        vClients.push_back(fd);
        // A cycle after each connect gives the handler the chance to accept it before the next one
        // joins the listen queue.
        handler.RunCycle(0, 0);
    }
    for (int i = 0; i < 10; i++)
        handler.RunCycle(0, 0);

    for (auto _ : state)
        handler.RunCycle(0, 0);
    {
        // Reports the peers really held, so a run with fewer than asked for shows.
        LOCK(NetState().cs_vNodes);
        state.counters["peers"] = static_cast<double>(NetState().vNodes.size());
    }

    {
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes)
            pnode->CloseAndDisconnect();
    }
    handler.RunCycle(0, 0);
    for (int fd : vClients)
        close(fd);
    for (SOCKET& h : NetState().vListenSockets)
        CloseSocket(h);
    NetState().vListenSockets.clear();
}

} // namespace

BENCHMARK(SocketCycleOverIdlePeers)->Arg(8)->Arg(125)->Arg(1000)->Unit(benchmark::kMicrosecond);
