// A node process for the network tests, made of the network and chain layers only, started by a
// test driver until the node program itself exists. It loads (or creates) the block index in
// -datadir, imports -importchain when given, binds -bind, starts the networking threads and runs
// until SIGTERM; whenever its best height first reaches -reportheight it prints
// "height <n> <hash>" on standard output. The options of the networking code (-connect,
// -dnsseed, -testnet, ...) work as in the node.
#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "db/dbenv.h"
#include "db/dboptions.h"
#include "net/addrman.h"
#include "net/listen.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/netoptions.h"
#include "net/netpeerhooks.h"
#include "net/netstate.h"
#include "net/nodestart.h"
#include "net/nodethreads.h"
#include "net/peernode.h"
#include "net/peersfile.h"
#include "script/scriptoptions.h"
#include "util/args.h"
#include "util/log.h"
#include "util/network.h"
#include "util/sync.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::atomic<bool> fStopRequested{false};

void HandleTerm(int)
{
    fStopRequested = true;
}

int Fail(const std::string& strMessage)
{
    fprintf(stderr, "testnode: %s\n", strMessage.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    std::signal(SIGTERM, HandleTerm);
    // Lives until the process ends: the networking threads are not joined.
    static CChainState chainState;
    InstallChainState(&chainState);
    // Never destroyed, as the node's is: the exit cleanup walks it after the static destructors.
    InstallNetState(new CNetState());
    std::signal(SIGPIPE, SIG_IGN);
    ParseCommandLine(argc, argv);
    fDebugMode = GetArgBool("-debug", false);
    fLogWithTimestamps = true;
    fTestNetwork = GetArgBool("-testnet", false);
    if (fTestNetwork) SelectTestNetworkParams();

    NetState().fDiscoverLocal = GetArgBool("-discover", true);
    NetState().fListenDisabled = !GetArgBool("-listen", true);
    NetState().fHostnameLookupAllowed = GetArgBool("-dns", true);
    SetScriptOptions(ReadScriptOptions());
    bitdb.options = ReadDBOptions();
    SetChainOptions(ReadChainOptions());
    SetNetOptions(ReadNetOptions());

    if (!LoadBlockIndex(true)) return Fail("cannot load the block index");
    const std::string strImport = GetArgString("-importchain", "");
    if (!strImport.empty()) {
        FILE* file = fopen(strImport.c_str(), "rb");
        if (!file) return Fail("cannot open " + strImport);
        if (!LoadExternalBlockFile(file)) return Fail("cannot import " + strImport);
    }
    InstallPeerHooks();

    if (!NetState().fListenDisabled) {
        CService addrBind;
        std::string strError;
        if (!LookupServiceNumeric(GetArgString("-bind", "").c_str(), addrBind, GetListenPortNumber()))
            return Fail("cannot read -bind");
        if (!BindListenSocket(addrBind, strError)) return Fail(strError);
    }
    CAddrman().Read(NetState().addrManager);
    if (!StartNodeThread(ThreadStartNode)) return Fail("cannot start the node");

    const int nReportHeight = static_cast<int>(GetArgInt64("-reportheight", -1));
    bool fReported = false;
    while (!fStopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (fReported || nReportHeight < 0) continue;
        LOCK(ChainState().cs_main);
        if (ChainState().nBestHeight >= nReportHeight) {
            printf("height %d %s\n", ChainState().nBestHeight, ChainState().hashBestChain.ToHex().c_str());
            fflush(stdout);
            fReported = true;
        }
    }

    bitdb.Flush(false);
    StopNode();
    bitdb.Flush(true);
    if (GetLiveNodeThreadCount() != 0) return Fail("networking threads still running");
    // A stopped node leaves its peers listed until the process ends; with no networking thread
    // left they are freed here, so that a leak check of this process finds nothing left over.
    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : NetState().vNodes)
        delete pnode;
    NetState().vNodes.clear();
    return 0;
}
