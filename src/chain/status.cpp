#include "chain/status.h"

#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/checkpoints.h"
#include "util/check.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Changes of the tip and of the best invalid work, and of the installed chain state.
std::atomic<uint64_t> nTipOrInvalidWorkChanges{0};

// The free-space query of CheckFreeDiskSpace; empty for the file system's own answer.
std::mutex mutexFreeSpaceQuery;
FreeDiskSpaceQuery fnFreeSpaceQuery; // guarded by mutexFreeSpaceQuery

void WarnAndShutDown(const std::string& strMessage)
{
    coreUISignals.ShowMessageBox(strMessage, "Solvenar", 0x40104);
    RequestShutdown();
}

// The warning about the wallet file's content, set once its load is done; empty for none.
std::mutex mutexWalletFileWarning;
std::string strWalletFileWarning; // guarded by mutexWalletFileWarning

const int64_t TIP_SETTLE_SECONDS = 10;
const int64_t OLD_TIP_SECONDS = 24 * 60 * 60;

} // namespace

bool IsInitialSync()
{
    // The tip and its height change together under cs_main; read apart, a new tip could be
    // judged by the old height.
    LOCK(ChainState().cs_main);
    const CBlockIndexEntry* pindex = ChainState().pindexTip;
    if (pindex == nullptr) return true;
    if (ChainState().nBestHeight < LastCheckpointHeight()) return true;

    const int64_t nNow = GetUnixTime();
    if (pindex != ChainState().pLastTipSeen) {
        ChainState().pLastTipSeen = pindex;
        ChainState().nLastTipChangeTime = nNow;
    }
    if (nNow - ChainState().nLastTipChangeTime >= TIP_SETTLE_SECONDS) return false;
    return pindex->GetBlockTime() < nNow - OLD_TIP_SECONDS;
}

int32_t EstimatePeersBlockCount()
{
    LOCK(ChainState().cs_main);
    return std::max(ChainState().cPeerHeightFilter.median(), LastCheckpointHeight());
}

void NoteTipOrInvalidWorkChanged()
{
    nTipOrInvalidWorkChanges.fetch_add(1, std::memory_order_release);
}

uint64_t TipOrInvalidWorkChangeCount()
{
    return nTipOrInvalidWorkChanges.load(std::memory_order_acquire);
}

std::string GetWarnings(const std::string& strFor)
{
    std::string strStatusBar;
    std::string strRPC;

    if (ChainOptions().fTestSafeMode) strRPC = "test";

    std::string strGeneral = GetWarningText();
    if (!strGeneral.empty()) strStatusBar = strGeneral;

    {
        LOCK(ChainState().cs_main);
        if (ChainState().pindexTip && ChainState().bnBestInvalidWork > ChainState().bnTipWork + ChainState().pindexTip->GetBlockWork() * 6) {
            strStatusBar = strRPC =
                "WARNING: Displayed transactions may not be correct!  You may need to upgrade, "
                "or other nodes may need to upgrade.";
        }
    }

    // A damaged wallet file stays told about whatever else is warned of.
    {
        std::lock_guard<std::mutex> guard(mutexWalletFileWarning);
        if (!strWalletFileWarning.empty())
            strStatusBar = strStatusBar.empty() ? strWalletFileWarning : strStatusBar + " " + strWalletFileWarning;
    }

    if (strFor == "statusbar") return strStatusBar;
    if (strFor == "rpc") return strRPC;
    ALWAYS_ASSERT(!"GetWarnings() : invalid parameter");
    return "error";
}

namespace {

// While a CFreeSpaceCheckBatch is open: the volume's last answer, when it was given and the bytes
// asked for since. Guarded by mutexFreeSpaceQuery.
struct CFreeSpaceAnswer
{
    int nBatches = 0;
    bool fValid = false;
    uint64_t nAvailable = 0;
    uint64_t nAskedSince = 0;
    std::chrono::steady_clock::time_point timeAnswered;
};
CFreeSpaceAnswer lastFreeSpaceAnswer;

const uint64_t FREE_SPACE_RECHECK_BYTES = 1 << 20;
const auto FREE_SPACE_RECHECK_TIME = std::chrono::seconds(5);

} // namespace

CFreeSpaceCheckBatch::CFreeSpaceCheckBatch()
{
    std::lock_guard<std::mutex> guard(mutexFreeSpaceQuery);
    if (lastFreeSpaceAnswer.nBatches++ == 0) lastFreeSpaceAnswer.fValid = false;
}

CFreeSpaceCheckBatch::~CFreeSpaceCheckBatch()
{
    std::lock_guard<std::mutex> guard(mutexFreeSpaceQuery);
    if (--lastFreeSpaceAnswer.nBatches == 0) lastFreeSpaceAnswer.fValid = false;
}

bool CheckFreeDiskSpace(uint64_t nAdditionalBytes)
{
    const boost::filesystem::path& pathDataDir = GetDataDirectory();
    if (pathDataDir.empty()) return LogError("CheckFreeDiskSpace() : no data directory");
    FreeDiskSpaceQuery fnQuery;
    {
        std::lock_guard<std::mutex> guard(mutexFreeSpaceQuery);
        fnQuery = fnFreeSpaceQuery;
        // Inside a batch, a recent answer less what was asked for since stands for the volume's
        // when it still leaves the reserve free; a refusal always comes from the volume itself.
        CFreeSpaceAnswer& last = lastFreeSpaceAnswer;
        if (last.nBatches > 0 && last.fValid && nAdditionalBytes <= FREE_SPACE_RECHECK_BYTES &&
            last.nAskedSince + nAdditionalBytes <= FREE_SPACE_RECHECK_BYTES &&
            std::chrono::steady_clock::now() - last.timeAnswered < FREE_SPACE_RECHECK_TIME &&
            last.nAvailable >= last.nAskedSince + nAdditionalBytes + MIN_FREE_DISK_SPACE) {
            last.nAskedSince += nAdditionalBytes;
            return true;
        }
    }
    const uint64_t nAvailable = fnQuery ? fnQuery(pathDataDir) : boost::filesystem::space(pathDataDir).available;
    {
        std::lock_guard<std::mutex> guard(mutexFreeSpaceQuery);
        CFreeSpaceAnswer& last = lastFreeSpaceAnswer;
        if (last.nBatches > 0) {
            last.fValid = true;
            last.nAvailable = nAvailable;
            last.nAskedSince = nAdditionalBytes;
            last.timeAnswered = std::chrono::steady_clock::now();
        }
    }
    return CheckAvailableDiskSpace(nAvailable, nAdditionalBytes);
}

bool CheckAvailableDiskSpace(uint64_t nAvailableBytes, uint64_t nAdditionalBytes)
{
    // nAvailable >= nAdditional + reserve, without letting the sum wrap around.
    if (nAvailableBytes >= MIN_FREE_DISK_SPACE && nAvailableBytes - MIN_FREE_DISK_SPACE >= nAdditionalBytes)
        return true;

    fShuttingDown = true;
    const std::string strMessage = TranslateText("Warning: Disk space is low");
    SetWarningText(strMessage);
    WriteDebugLog("*** %s\n", strMessage.c_str());
    // The box is modal: the user interface returns once the user has closed it. A caller that
    // holds a lock (the block handler holds cs_main) must not wait for the window, which may be
    // waiting for that lock itself; a thread of its own then shows the box and asks for the
    // shutdown, and the caller goes on at once.
    if (AnyLockHeldByThisThread())
        std::thread(WarnAndShutDown, strMessage).detach();
    else
        WarnAndShutDown(strMessage);
    return false;
}

void SetWalletFileWarning(const std::string& strText)
{
    std::lock_guard<std::mutex> guard(mutexWalletFileWarning);
    strWalletFileWarning = strText;
}

void SetFreeDiskSpaceQuery(FreeDiskSpaceQuery fnQuery)
{
    std::lock_guard<std::mutex> guard(mutexFreeSpaceQuery);
    fnFreeSpaceQuery = std::move(fnQuery);
    lastFreeSpaceAnswer.fValid = false;
}
