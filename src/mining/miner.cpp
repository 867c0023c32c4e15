#include "mining/miner.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "compat/threadpriority.h"
#include "crypto/bignum.h"
#include "mining/blocktemplate.h"
#include "mining/blocktime.h"
#include "mining/extranonce.h"
#include "mining/hashmeter.h"
#include "mining/minedblock.h"
#include "mining/scryptlanes.h"
#include "net/netstate.h"
#include "net/nodestart.h"
#include "net/nodethreads.h"
#include "net/peernode.h"
#include "net/runningthreads.h"
#include "util/args.h"
#include "util/log.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"
#include "util/threadsafety.h"
#include "util/time.h"
#include "wallet/reservekey.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

std::atomic<bool> fGenerateBlocks{false};
std::atomic<int32_t> nMinerThreadLimit{-1};
std::atomic<bool> fMinerThreadLimit{false};

namespace {

std::atomic<int> nMinerProcessorCountForTest{0};
std::atomic<uint32_t> nMinerPassNoncesForTest{0};

bool HasConnectedPeer()
{
    LOCK(NetState().cs_vNodes);
    return !NetState().vNodes.empty();
}

uint256 TargetFromBits(uint32_t nBits)
{
    return CBigNum().SetCompactBits(nBits).GetUint256();
}

// Guards the count of surplus threads that have decided to end but are still on the miner counter.
CRecursiveMutex csMinerEnd;
int nMinerThreadsEnding GUARDED_BY(csMinerEnd) = 0;

// Miner threads running and not on their way out.
int LiveMinerThreadCount()
{
    LOCK(csMinerEnd);
    return GetMinerThreadCount() - nMinerThreadsEnding;
}

// Whether the thread must end because more miner threads run than the limit allows. The test and
// the claim are one step under csMinerEnd: of several surplus threads that test at once, each one
// that ends is counted as ending before the next one tests, so lowering the limit never ends more
// threads than it should. A thread that claims stays on the miner counter (shutdown still waits for
// it) until LeaveMinerCounter.
bool ClaimSurplusMinerEnd()
{
    if (!fMinerThreadLimit) return false;
    LOCK(csMinerEnd);
    if (GetMinerThreadCount() - nMinerThreadsEnding <= nMinerThreadLimit) return false;
    nMinerThreadsEnding++;
    return true;
}

// Takes an ending thread off the miner counter, and off the ending count when it claimed its end.
void LeaveMinerCounter(bool fClaimedEnd)
{
    if (!fClaimedEnd) {
        vnRunningThreads[THREAD_MINER]--;
        return;
    }
    LOCK(csMinerEnd);
    nMinerThreadsEnding--;
    vnRunningThreads[THREAD_MINER]--;
}

// How a search ended: go on with a new template, end the thread, or end it as a surplus thread that
// has claimed its end.
enum class SearchEnd {
    REBUILD,
    END,
    END_CLAIMED,
};

// The state of the chain a template is built on, read together under cs_main.
struct CTemplateBase
{
    const CBlockIndexEntry* pindexPrev;
    uint32_t nTxUpdateCount;
};

CTemplateBase ReadTemplateBase()
{
    CChainState& state = ChainState();
    LOCK(state.cs_main);
    return CTemplateBase{state.pindexTip, state.nTxUpdateCount};
}

// Searches one template until it must be rebuilt or the thread must end.
SearchEnd SearchTemplate(CBlock& block, const CTemplateBase& base, CWallet* pwallet, CReserveKey& reservekey,
                         CScryptLanesScratchpad& scratchpad)
{
    const int64_t nStart = GetUnixTime();
    uint256 hashTarget = TargetFromBits(block.nBits);
    for (;;) {
        const uint32_t nPassNonces = nMinerPassNoncesForTest;
        if (nPassNonces > 0 && nPassNonces < 256) block.nNonce = (block.nNonce | 0xff) - (nPassNonces - 1);
        unsigned char header[BLOCK_HEADER_SIZE];
        block.GetHeaderBytes(header);
        const CNonceScanResult result = ScanNonces(header, hashTarget, scratchpad.get());
        block.nNonce = result.nNonce;
        if (result.fFound) {
            SetCurrentThreadPriorityNormal(); // without the privilege the thread stays low
            CheckMinedBlock(block, pwallet, reservekey);
            SetCurrentThreadPriorityLowest();
        }

        UpdateHashMeter(result.nHashes, GetMinerThreadCount());

        if (fShuttingDown || !fGenerateBlocks) return SearchEnd::END;
        if (ClaimSurplusMinerEnd()) return SearchEnd::END_CLAIMED;

        if (!HasConnectedPeer() || block.nNonce >= 0xffff0000) return SearchEnd::REBUILD;
        const CTemplateBase now = ReadTemplateBase();
        if ((now.nTxUpdateCount != base.nTxUpdateCount && GetUnixTime() - nStart > 60) ||
            now.pindexPrev != base.pindexPrev)
            return SearchEnd::REBUILD;

        RefreshBlockTime(block, base.pindexPrev);
        if (fTestNetwork) hashTarget = TargetFromBits(block.nBits);
    }
}

// The miner's loop. True when the thread ends as a surplus thread that claimed its end.
bool TalvernMiner(CWallet* pwallet)
{
    WriteDebugLog("TalvernMiner started\n");
    SetCurrentThreadPriorityLowest();
    SetThreadName("talvern-miner");

    CReserveKey reservekey(pwallet);
    uint32_t nExtraNonce = 0;
    CScryptLanesScratchpad scratchpad;

    while (fGenerateBlocks) {
        if (fShuttingDown) return false;
        while (!HasConnectedPeer() || IsInitialSync()) {
            SleepUnlessShuttingDown(1000);
            if (fShuttingDown || !fGenerateBlocks) return false;
        }

        const CTemplateBase base = ReadTemplateBase();

        std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
        if (!pblock) return false;
        AdvanceExtraNonce(*pblock, base.pindexPrev, nExtraNonce);
        WriteDebugLog("Running TalvernMiner with %d transactions in block\n",
                      static_cast<int>(pblock->vtx.size()));

        const SearchEnd end = SearchTemplate(*pblock, base, pwallet, reservekey, scratchpad);
        if (end != SearchEnd::REBUILD) return end == SearchEnd::END_CLAIMED;
    }
    return false;
}

void ThreadTalvernMiner(CWallet* pwallet)
{
    vnRunningThreads[THREAD_MINER]++;
    try {
        LeaveMinerCounter(TalvernMiner(pwallet));
    } catch (const std::exception& e) {
        vnRunningThreads[THREAD_MINER]--;
        ReportExceptionAndRethrow(&e, "ThreadTalvernMiner()");
    } catch (...) {
        vnRunningThreads[THREAD_MINER]--;
        ReportExceptionAndRethrow(nullptr, "ThreadTalvernMiner()");
    }
    nHashMeterStart = 0;
    if (vnRunningThreads[THREAD_MINER] == 0) dMinerHashRate = 0.0;
    WriteDebugLog("ThreadTalvernMiner exiting, %d threads remaining\n",
                  vnRunningThreads[THREAD_MINER].load());
}

} // namespace

int GetMinerProcessorCount()
{
    const int nForTest = nMinerProcessorCountForTest;
    if (nForTest > 0) return nForTest;
    return static_cast<int>(std::thread::hardware_concurrency());
}

void SetMinerProcessorCountForTest(int nCount)
{
    nMinerProcessorCountForTest = nCount;
}

void SetMinerPassNoncesForTest(uint32_t nNonces)
{
    nMinerPassNoncesForTest = nNonces;
}

int GetMinerThreadCount()
{
    return vnRunningThreads[THREAD_MINER];
}

void SetGenerateState(bool fGenerate, CWallet* pwallet)
{
    fGenerateBlocks = fGenerate;
    nMinerThreadLimit = static_cast<int32_t>(GetArgInt64("-genproclimit", -1));
    if (nMinerThreadLimit == 0) fGenerateBlocks = false;
    fMinerThreadLimit = nMinerThreadLimit != -1;
    if (!fGenerate) return;

    int nProcessors = GetMinerProcessorCount();
    WriteDebugLog("%d processors\n", nProcessors);
    if (nProcessors < 1) nProcessors = 1;
    if (fMinerThreadLimit && nProcessors > nMinerThreadLimit) nProcessors = nMinerThreadLimit;
    const int nAddThreads = nProcessors - LiveMinerThreadCount();
    WriteDebugLog("Starting %d TalvernMiner threads\n", nAddThreads);
    for (int i = 0; i < nAddThreads; i++) {
        try {
            std::thread(ThreadTalvernMiner, pwallet).detach();
        } catch (const std::system_error& e) {
            WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
            WriteDebugLog("Error: CreateThread(ThreadTalvernMiner) failed\n");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void InstallMinerStarter(CWallet* pwallet)
{
    SetGenerationStarter([pwallet] { SetGenerateState(GetArgBool("-gen", false), pwallet); });
}
