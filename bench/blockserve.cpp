// Blocks served per second to one peer that asks for many at once: the node's socket thread and
// message handler thread run as in the node, over a loopback connection, on the fixture chain
// (tests/data/chain/testnet-chain.dat) imported into a fresh data directory. The peer shakes hands,
// sends one "getdata" for the same block many times over and reads every answer; the time runs
// from the request to the last "block" read.

#include "benchchainstate.h"
#include "benchnetstate.h"
#include "common/chainread.h"

#include "common/tempdir.h"

#include "chain/block.h"
#include "chain/blockimport.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "db/dbenv.h"
#include "net/listen.h"
#include "net/localaddress.h"
#include "net/messageloop.h"
#include "net/netoptions.h"
#include "net/peernode.h"
#include "net/sockethandler.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/time.h"
#include "util/version.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const CHAIN_FILE = SOLVENAR_TEST_DATA_DIR "/chain/testnet-chain.dat";

// The fixture chain imported once into the process's data directory on the test network; false
// with the reason when that fails.
bool ImportFixtureChain(std::string& strError)
{
    static CTempDirectory dir("solvenar-bench");
    // The databases close before the directory goes (handlers run in the reverse order of their
    // registration, and the directory's destructor was registered first).
    std::atexit([] { bitdb.CloseEnvironment(); });
    fLogToConsole = false;
    mapArgValues["-datadir"] = dir.Path();
    fTestNetwork = true;
    SelectTestNetworkParams();
    GetDataDirectory(true);
    if (!LoadBlockIndex(true)) {
        strError = "the block index did not load";
        return false;
    }
    FILE* file = fopen(CHAIN_FILE, "rb");
    if (!file) {
        strError = "cannot open the fixture chain";
        return false;
    }
    if (!LoadExternalBlockFile(file) || UNDER_CS_MAIN(ChainState().nBestHeight) <= 0) {
        strError = "the import failed";
        return false;
    }
    return true;
}

// The wire bytes of the values as one message (built by a peer object that has no socket).
template <typename... Args> std::string WireMessage(const char* pszCommand, const Args&... args)
{
    CPeerNode builder(INVALID_SOCKET, CPeerAddress(CService(CNetAddr(), 33112), 1), "builder", true);
    {
        LOCK(builder.cs_vSend);
        builder.vSend.SetVersion(PROTOCOL_VERSION_NUMBER);
    }
    builder.SendMessage(pszCommand, args...);
    LOCK(builder.cs_vSend);
    return std::string(builder.vSend.begin(), builder.vSend.end());
}

bool SendAll(int fd, const std::string& str)
{
    size_t nSent = 0;
    while (nSent < str.size()) {
        const ssize_t n = send(fd, str.data() + nSent, str.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nSent += static_cast<size_t>(n);
    }
    return true;
}

// Reads messages from the node, counting those with the command, until nWanted of them came;
// false when the connection ends or nothing arrives for 30 s.
class CMessageReader
{
public:
    explicit CMessageReader(int fdIn) : fd(fdIn) {}

    bool ReadUntil(const std::string& strCommand, size_t nWanted)
    {
        size_t nSeen = 0;
        while (nSeen < nWanted) {
            while (vch.size() - nPos >= 24) {
                uint32_t nSize;
                std::memcpy(&nSize, vch.data() + nPos + 16, 4);
                if (vch.size() - nPos - 24 < nSize) break;
                const char* pszCommand = vch.data() + nPos + 4;
                if (strCommand == std::string(pszCommand, strnlen(pszCommand, 12))) nSeen++;
                nPos += 24 + nSize;
                if (nSeen == nWanted) return true;
            }
            vch.erase(vch.begin(), vch.begin() + static_cast<std::ptrdiff_t>(nPos));
            nPos = 0;
            struct pollfd pfd = {fd, POLLIN, 0};
            if (poll(&pfd, 1, 30000) <= 0) return false;
            char buf[1 << 16];
            const ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) return false;
            vch.insert(vch.end(), buf, buf + n);
        }
        return true;
    }

private:
    int fd;
    std::vector<char> vch;
    size_t nPos = 0;
};

void BM_ServeBlocksToOnePeer(benchmark::State& state)
{
    const size_t nBlocks = static_cast<size_t>(state.range(0));
    std::string strError;
    static const bool fImported = ImportFixtureChain(strError);
    if (!fImported) {
        state.SkipWithError(("the fixture chain: " + strError).c_str());
        return;
    }
    NetState().fDiscoverLocal = false;
    mapArgValues["-maxconnections"] = "20";
    SetNetOptions(ReadNetOptions());
    if (!BindListenSocket(CService("127.0.0.1:0", 0, false), strError)) {
        state.SkipWithError(strError.c_str());
        return;
    }
    struct sockaddr_in addr;
    socklen_t nLen = sizeof(addr);
    getsockname(NetState().vListenSockets.back(), reinterpret_cast<struct sockaddr*>(&addr), &nLen);

    fShuttingDown = false;
    std::atomic<bool> fStop{false};
    std::thread socketThread([&] {
        CSocketHandler handler;
        while (!fStop && handler.RunCycle(50, 0)) {
        }
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes)
            pnode->CloseAndDisconnect();
    });
    std::thread messageThread([] { RunMessageLoop(); });

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool fOk = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)) == 0;
    CMessageReader reader(fd);
    const CPeerAddress addrNode(CService(CNetAddr(addr.sin_addr), ntohs(addr.sin_port)), 1);
    const CPeerAddress addrMe(CService(CNetAddr(), 0), 1);
    {
        CPeerNode builder(INVALID_SOCKET, addrMe, "builder", true);
        builder.SendMessage("version", PROTOCOL_VERSION_NUMBER, uint64_t(1), int64_t(GetUnixTime()), addrNode, addrMe,
                            uint64_t(0x5eed), std::string("/bench:1.0/"), 0);
        LOCK(builder.cs_vSend);
        fOk = fOk && SendAll(fd, std::string(builder.vSend.begin(), builder.vSend.end()));
    }
    fOk = fOk && reader.ReadUntil("verack", 1) && SendAll(fd, WireMessage("verack"));

    uint256 hashBlock;
    {
        LOCK(ChainState().cs_main);
        hashBlock = ChainState().hashBestChain;
    }
    const std::string strGetData = WireMessage("getdata", std::vector<CInv>(nBlocks, CInv(INV_TYPE_BLOCK, hashBlock)));
    for (auto _ : state) {
        if (!fOk) break;
        fOk = SendAll(fd, strGetData) && reader.ReadUntil("block", nBlocks);
    }
    if (!fOk) state.SkipWithError("the node did not serve every block");
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * nBlocks), benchmark::Counter::kIsRate);

    close(fd);
    fStop = true;
    fShuttingDown = true;
    messageThread.join();
    socketThread.join();
    for (SOCKET& h : NetState().vListenSockets)
        CloseSocket(h);
    NetState().vListenSockets.clear();
    fShuttingDown = false;
}

} // namespace

BENCHMARK(BM_ServeBlocksToOnePeer)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
