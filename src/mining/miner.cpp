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

bool HasConnectedPeer()
{
    LOCK(cs_vNodes);
    return !vNodes.empty();
}

uint256 TargetFromBits(uint32_t nBits)
{
    return CBigNum().SetCompactBits(nBits).GetUint256();
}

// Whether the thread should end: shutdown, mining switched off, or more threads than allowed.
bool MinerShouldEnd()
{
    if (fShuttingDown || !fGenerateBlocks) return true;
    return fMinerThreadLimit && GetMinerThreadCount() > nMinerThreadLimit;
}

// Searches one template until it must be rebuilt (false) or the thread must end (true).
bool SearchTemplate(CBlock& block, const CBlockIndexEntry* pindexPrev, uint32_t nTxUpdateCountLast,
                    CWallet* pwallet, CReserveKey& reservekey, CScryptLanesScratchpad& scratchpad)
{
    const int64_t nStart = GetUnixTime();
    uint256 hashTarget = TargetFromBits(block.nBits);
    for (;;) {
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

        if (MinerShouldEnd()) return true;

        if (!HasConnectedPeer() || block.nNonce >= 0xffff0000 ||
            (ChainState().nTxUpdateCount != nTxUpdateCountLast && GetUnixTime() - nStart > 60) || pindexPrev != ChainState().PeekTip())
            return false;

        RefreshBlockTime(block, pindexPrev);
        if (fTestNetwork) hashTarget = TargetFromBits(block.nBits);
    }
}

void TalvernMiner(CWallet* pwallet)
{
    WriteDebugLog("TalvernMiner started\n");
    SetCurrentThreadPriorityLowest();
    SetThreadName("talvern-miner");

    CReserveKey reservekey(pwallet);
    uint32_t nExtraNonce = 0;
    CScryptLanesScratchpad scratchpad;

    while (fGenerateBlocks) {
        if (fShuttingDown) return;
        while (!HasConnectedPeer() || IsInitialSync()) {
            SleepUnlessShuttingDown(1000);
            if (fShuttingDown || !fGenerateBlocks) return;
        }

        const uint32_t nTxUpdateCountLast = ChainState().nTxUpdateCount;
        const CBlockIndexEntry* pindexPrev = ChainState().PeekTip();

        std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
        if (!pblock) return;
        AdvanceExtraNonce(*pblock, pindexPrev, nExtraNonce);
        WriteDebugLog("Running TalvernMiner with %d transactions in block\n",
                      static_cast<int>(pblock->vtx.size()));

        if (SearchTemplate(*pblock, pindexPrev, nTxUpdateCountLast, pwallet, reservekey, scratchpad)) return;
    }
}

void ThreadTalvernMiner(CWallet* pwallet)
{
    vnRunningThreads[THREAD_MINER]++;
    try {
        TalvernMiner(pwallet);
        vnRunningThreads[THREAD_MINER]--;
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
    const int nAddThreads = nProcessors - GetMinerThreadCount();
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
    SetGenerationStarter([pwallet](bool fGenerate) { SetGenerateState(fGenerate, pwallet); });
}
