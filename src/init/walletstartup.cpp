#include "init/walletstartup.h"

#include "chain/blockindex.h"
#include "chain/chainlocator.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "chain/walletregistry.h"
#include "db/dbenv.h"
#include "init/initerror.h"
#include "init/mainwallet.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/random.h"
#include "util/strencodings.h"
#include "util/time.h"
#include "util/uisignals.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem/operations.hpp>

#include <db_cxx.h>

#include <cinttypes>

namespace {

const char* const WALLET_FILE_NAME = "wallet.dat";

void ShowProgress(const char* pszText)
{
    coreUISignals.ShowInitMessage(TranslateText(pszText));
    WriteDebugLog("%s\n", pszText);
}

// Closes the wallet file's database and forgets it, so that the shutdown's flush does not detach
// it from the log (which would write to a file that did not load).
void ForgetWalletFile()
{
    LOCK(bitdb.cs_db);
    bitdb.CloseFileDb(WALLET_FILE_NAME);
    bitdb.mapFileRefCount.erase(WALLET_FILE_NAME);
}

// Whether an existing wallet file passes the database library's structure check. Run before the
// file is first opened: a damaged file is then never opened for writing (which could write to it,
// or never end). A missing file passes: it is created empty.
bool WalletFileIsSound()
{
    const boost::filesystem::path pathWallet = GetDataDirectory(true) / WALLET_FILE_NAME;
    if (!boost::filesystem::exists(pathWallet)) return true;
    if (!bitdb.Open(GetDataDirectory(true))) return true; // the load reports it
    LOCK(bitdb.cs_db);
    if (bitdb.mapFileRefCount.count(WALLET_FILE_NAME) || bitdb.mapOpenDb.count(WALLET_FILE_NAME)) return true;
    try {
        Db db(bitdb.dbenv.get(), 0);
        // verify closes the handle whatever it finds; DB_NOORDERCHK: the wallet keeps the default
        // key order, whose check belongs to the library's salvage path only.
        return db.verify(WALLET_FILE_NAME, nullptr, nullptr, DB_NOORDERCHK) == 0;
    } catch (const DbException& e) {
        WriteDebugLog("wallet.dat does not verify: %s\n", e.what());
        return false;
    }
}

// The collected errors, logged and shown in one box; always false.
bool ReportCollected(const CStartupErrors& errors)
{
    WriteDebugLog("%s", errors.Text().c_str());
    return ReportInitError(errors.Text());
}

// Records that failed their check were loaded as they are (refusing the file would lock the user
// out of the rest): the user is told at once, and the warnings of the status bar and "getinfo"
// keep saying it.
void WarnOfDamagedRecords(const CWallet& wallet)
{
    int nDamaged;
    {
        LOCK(wallet.cs_wallet);
        nDamaged = wallet.nRecordsFailingCheck;
    }
    if (nDamaged <= 0) return;
    const std::string strWarning = FormatString(
        TranslateText("Warning: %d records of wallet.dat failed their check; the wallet may show wrong amounts.").c_str(),
        nDamaged);
    WriteDebugLog("%s\n", strWarning.c_str());
    SetWalletFileWarning(strWarning);
    coreUISignals.ShowMessageBox(strWarning, TranslateText("Solvenar"), INIT_WARNING_STYLE);
}

void UpgradeWallet(CWallet& wallet, bool fFirstRun, CStartupErrors& errors)
{
    if (!GetArgBool("-upgradewallet", fFirstRun)) return;
    int nMaxVersion = static_cast<int>(GetArgInt64("-upgradewallet", 0));
    if (nMaxVersion == 0) {
        WriteDebugLog("Performing wallet upgrade to %i\n", static_cast<int>(VERSION_NEWEST));
        wallet.RaiseMinVersion(VERSION_NEWEST, nullptr, false);
        nMaxVersion = WALLET_UPGRADE_LIMIT;
    } else {
        WriteDebugLog("Allowing wallet upgrade up to %i\n", nMaxVersion);
    }
    int nCurrentVersion;
    {
        LOCK(wallet.cs_wallet);
        nCurrentVersion = wallet.nCurrentVersion;
    }
    if (nMaxVersion < nCurrentVersion) errors.Add("Cannot downgrade wallet");
    wallet.SetMaxAllowedVersion(nMaxVersion);
}

void MakeDefaultKey(CWallet& wallet, CStartupErrors& errors)
{
    RandAddSeed();
    CPublicKey vchNewDefaultKey;
    if (!wallet.TakeKeyFromPool(vchNewDefaultKey, false)) errors.Add("Cannot initialize keypool");
    wallet.ChangeDefaultKey(vchNewDefaultKey);
    LOCK(wallet.cs_wallet);
    if (!wallet.SetAddressBookEntry(CDestination(GetKeyID(wallet.vchDefaultPubKey)), ""))
        errors.Add("Cannot write default address");
}

// The rescan start: the best block unless -rescan or the wallet's "bestblock" locator says
// otherwise.
const CBlockIndexEntry* ChooseRescanStart() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (GetArgBool("-rescan", false)) return ChainState().pindexGenesis;
    CWalletDB walletdb(WALLET_FILE_NAME, "r+");
    CChainLocator locator;
    const CBlockIndexEntry* pindexStart = ChainState().pindexTip;
    if (walletdb.Read(std::string("bestblock"), locator)) pindexStart = FindRescanStart(locator);
    walletdb.Release();
    return pindexStart;
}

void RescanWallet(CWallet& wallet)
{
    LOCK(ChainState().cs_main);
    // Without a best block (the index did not load) there is nothing to scan.
    if (!ChainState().pindexTip) return;
    const CBlockIndexEntry* pindexStart = ChooseRescanStart();
    if (!pindexStart || pindexStart == ChainState().pindexTip) return;
    ShowProgress("Rescanning...");
    WriteDebugLog("Rescanning last %i blocks (from block %i)...\n",
                  ChainState().nBestHeight - pindexStart->nHeight, pindexStart->nHeight);
    int64_t nStart = GetUnixTimeMillis();
    wallet.ScanBlocksForTransactions(pindexStart, true);
    WriteDebugLog(" rescan      %15" PRId64 "ms\n", GetUnixTimeMillis() - nStart);
}

} // namespace

const CBlockIndexEntry* FindRescanStart(const CChainLocator& locator)
{
    for (const uint256& hash : locator.vHave) {
        const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hash);
        if (pindex == nullptr) continue;
        if (pindex->pnext || pindex == ChainState().pindexTip) return pindex;
    }
    return ChainState().pindexGenesis;
}

bool LoadWalletStep(CStartupErrors& errors)
{
    ShowProgress("Loading wallet...");
    int64_t nStart = GetUnixTimeMillis();
    CWallet& wallet = CreateMainWallet(WALLET_FILE_NAME);
    bool fFirstRun = false;
    int nLoadResult = WalletFileIsSound() ? wallet.LoadWalletFile(fFirstRun) : LOAD_CORRUPT;
    switch (nLoadResult) {
    case LOAD_OK:
        break;
    case LOAD_CORRUPT:
        errors.Add("Error loading wallet.dat: Wallet corrupted");
        ForgetWalletFile();
        return ReportCollected(errors);
    case LOAD_TOO_NEW:
        errors.Add("Error loading wallet.dat: Wallet requires newer version of Solvenar");
        ForgetWalletFile();
        return ReportCollected(errors);
    case LOAD_NEEDS_REWRITE:
        errors.Add("Wallet needed to be rewritten: restart Solvenar to complete");
        return ReportCollected(errors);
    default:
        errors.Add("Error loading wallet.dat");
        ForgetWalletFile();
        return ReportCollected(errors);
    }

    WarnOfDamagedRecords(wallet);
    UpgradeWallet(wallet, fFirstRun, errors);
    if (fFirstRun) MakeDefaultKey(wallet, errors);

    WriteDebugLog("%s", errors.Text().c_str());
    WriteDebugLog(" wallet      %15" PRId64 "ms\n", GetUnixTimeMillis() - nStart);

    RegisterWallet(&wallet);
    InstallMainWallet(&wallet);
    RescanWallet(wallet);
    return true;
}
