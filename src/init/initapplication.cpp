/*
 * Runs start-up as a chain of steps in which a step returning false ends the run at once, while
 * lesser errors gather in one CStartupErrors and are shown at the end. The chain and network
 * states come first because later steps reach them through ChainState() and NetState(). The data
 * directory is locked before the banner, the block index and the wallet, and the node's threads
 * start only after the index, the wallet and the peers file have had their turn.
 */
#include "init/initapplication.h"

#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "init/chainload.h"
#include "init/chainstateowner.h"
#include "init/datadirlock.h"
#include "init/initerror.h"
#include "init/layeroptions.h"
#include "init/logbanner.h"
#include "init/netsetup.h"
#include "init/netstateowner.h"
#include "init/nodethreads.h"
#include "init/optionrules.h"
#include "init/walletstartup.h"
#include "mining/miner.h"
#include "net/addrman.h"
#include "net/netstate.h"
#include "net/peersfile.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"
#include "util/uisignals.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

void ShowProgress(const char* pszText)
{
    coreUISignals.ShowInitMessage(TranslateText(pszText));
    WriteDebugLog("%s\n", pszText);
}

void ImportBlockFiles()
{
    // Looked up with find, since [] would add an empty entry when the option is absent.
    auto it = mapArgMultiValues.find("-loadblock");
    if (!mapArgValues.count("-loadblock") || it == mapArgMultiValues.end()) return;
    for (const std::string& strFile : it->second) {
        FILE* file = fopen(strFile.c_str(), "rb");
        if (file) LoadExternalBlockFile(file);
    }
}

void LoadPeersFile()
{
    ShowProgress("Loading addresses...");
    int64_t nStart = GetUnixTimeMillis();
    CAddrman adb;
    // Not fatal: start-up goes on, and the count logged next is whatever the address manager then
    // holds.
    if (!adb.Read(NetState().addrManager)) WriteDebugLog("Invalid or missing peers.dat; recreating\n");
    WriteDebugLog("Loaded %i addresses from peers.dat  %" PRId64 "ms\n", NetState().addrManager.GetCount(),
                  GetUnixTimeMillis() - nStart);
}

void LogNodeFigures()
{
    RandAddSeed();
    {
        // The inner block lets go of cs_main before cs_wallet is taken, so this function does not
        // hold the two together.
        LOCK(ChainState().cs_main);
        WriteDebugLog("mapBlockIndex.size() = %d\n", static_cast<int>(ChainState().mapBlockIndex.size()));
        WriteDebugLog("nBestHeight = %d\n", static_cast<int>(ChainState().nBestHeight));
    }
    LOCK(pwalletMain->cs_wallet);
    WriteDebugLog("setKeyPool.size() = %d\n", static_cast<int>(pwalletMain->setKeyPool.size()));
    WriteDebugLog("mapWallet.size() = %d\n", static_cast<int>(pwalletMain->mapWallet.size()));
    WriteDebugLog("mapAddressBook.size() = %d\n", static_cast<int>(pwalletMain->mapAddressBook.size()));
}

void StartThreads()
{
    int nError = 0;
    // The network start switches the built-in miners of the main wallet on or off from -gen.
    InstallMinerStarter(pwalletMain);
    if (!StartNetworkThreads(nError))
        ReportInitError(TranslateText("Error: could not start node"));
    // A failure here is only logged; start-up goes on without the JSON-RPC server.
    if (fRunRPCServer && !StartRPCServerThread(nError))
        WriteDebugLog("Error: CreateThread() returned %d\n", nError);
}

} // namespace

bool LockDataDirectoryStep()
{
    const boost::filesystem::path& pathDataDir = GetDataDirectory(true);
    // Creates the file when it is missing; a failure here shows up at the lock itself.
    FILE* file = fopen((pathDataDir / ".lock").string().c_str(), "a");
    // Closing this handle cannot drop the lock: flock ties a lock to one open of the file, and
    // LockDataDirectory makes its own afterwards.
    if (file) fclose(file);
    if (!LockDataDirectory(pathDataDir))
        return ReportInitErrorWith("Cannot obtain a lock on data directory %s.  Solvenar is probably already running.",
                                   pathDataDir.string());
    return true;
}

bool InitApplication()
{
    CreateNodeChainState();
    CreateNodeNetState();
    if (!ApplyOptionRules()) return false;
    ReadLayerOptions();
    if (!LockDataDirectoryStep()) return false;

    // This comes after the lock because the banner may trim debug.log: a second process turned
    // away above does not get as far as trimming it.
    WriteStartupBanner();
    CStartupErrors errors;

    if (!SetUpNetwork()) return false;
    if (!LoadChainStep(errors)) return false;
    if (!LoadWalletStep(errors)) return false;

    ImportBlockFiles();
    LoadPeersFile();
    if (!CheckFreeDiskSpace(0)) return false;
    LogNodeFigures();
    StartThreads();
    ShowProgress("Done loading");

    // The threads have been started by now. Returning here also skips the wallet's
    // ReacceptWalletTransactions below.
    if (!errors.Empty()) return ReportInitError(errors.Text());
    // A rescan also sets every spent mark anew from the chain and the pool.
    if (pwalletMain) pwalletMain->ReacceptWalletTransactions(GetArgBool("-rescan", false));
    return true;
}
