// Tracking and rescanning, sending, committing, restarting and rebroadcasting on the fixture chain.

#include "common/chainread.h"
#include "wallet/walletnodetest.h"

#include "common/logcapture.h"
#include "common/walletreads.h"

#include "chain/chainstate.h"
#include "db/db.h"
#include "util/time.h"
#include "util/uisignals.h"
#include "wallet/reservekey.h"
#include "wallet/walletfee.h"

#include <gtest/gtest.h>

using namespace wallettest;

TEST_F(WalletNodeTest, TheRescanFindsTheWalletsCoinbasesAndSpends)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->mapWallet.empty());
    }

    const CExpectedBalances expected = Reckon();
    LOCK(ChainState().cs_main);
    int nFailures = -1;
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(ChainState().pindexGenesis, true, &nFailures), expected.nConcerning);
    EXPECT_EQ(nFailures, 0);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ((int)pwallet->mapWallet.size(), expected.nConcerning);
    }
    ExpectBalancesAsReckoned();
    EXPECT_GT(expected.nBalance, 0);
    EXPECT_GT(expected.nImmature, 0);

    // Again: with update off nothing is new; with update on every known transaction counts.
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(ChainState().pindexGenesis, false), 0);
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(ChainState().pindexGenesis, true), expected.nConcerning);
    ExpectBalancesAsReckoned();
}

TEST_F(WalletNodeTest, ARegisteredWalletTracksTheBlocksAsTheyConnect)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    // Reckoned first: it takes cs_main, which never comes after cs_wallet.
    const int nConcerning = Reckon().nConcerning;
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ((int)pwallet->mapWallet.size(), nConcerning);
    }
    ExpectBalancesAsReckoned();
}

TEST_F(WalletNodeTest, AnUnreadableBlockIsCountedAsAFailureAndTheScanGoesOn)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CBlockIndexEntry* pindexBad = Entry(vMain[52]);
    ASSERT_NE(pindexBad, nullptr);
    // The header's version bytes: the stored block then no longer has the indexed hash.
    dbtest::PatchFile(BlockFilePath(), pindexBad->nBlockPos, {0xEE, 0xEE});

    LOCK(ChainState().cs_main);
    int nFailures = 0;
    int nStored = 0;
    const std::string strLog = CaptureDebugLog([&] {
        nStored =
            pwallet->ScanBlocksForTransactions(UNDER_CS_MAIN(ChainState().pindexGenesis), true, &nFailures);
    });
    EXPECT_EQ(nFailures, 1);
    EXPECT_NE(strLog.find("ScanBlocksForTransactions() : block " + vMain[52].block.GetHash().ToHex()),
              std::string::npos);
    // Blocks after the bad one were still read: the height-89 spend to K2 is there.
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->mapWallet.count(vMain[89].block.vtx[1].GetHash()));
    }
    EXPECT_GT(nStored, 0);
}

TEST_F(WalletNodeTest, ASendPaysTheFreshAddressWithTheRuleFeeAndChangeFirst)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nBalanceBefore = Balance();

    CKey keyFresh;
    keyFresh.MakeNewKey(true);
    const CDestination dest = GetKeyID(keyFresh.GetPubKey());
    const int64_t nAmount = 7 * COIN_UNITS + 12345;
    CWalletTx wtx;
    ASSERT_EQ(Send(dest, nAmount, wtx), "");

    const uint256 hash = wtx.GetHash();
    EXPECT_TRUE(InPool(hash));
    EXPECT_TRUE(Relayed(hash));

    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    ASSERT_TRUE(pwallet->mapWallet.count(hash));
    const CWalletTx& stored = pwallet->mapWallet[hash];
    EXPECT_EQ(stored.fFromThisWallet, 1);
    EXPECT_EQ(stored.fTimeFromCreation, 1u);
    EXPECT_EQ(pwallet->mapTimesRequested.count(hash), 1u);

    // One recipient: any change is output 0 and pays a wallet key without a label.
    CScript scriptDest;
    PayToDestination(scriptDest, dest);
    ASSERT_EQ(stored.vout.size(), 2u);
    EXPECT_EQ(stored.vout[1].scriptPubKey, scriptDest);
    EXPECT_EQ(stored.vout[1].nValue, nAmount);
    EXPECT_TRUE(pwallet->IsChangeOutput(stored.vout[0]));

    // The fee is one coin per started 1000 bytes unless the priority makes it free.
    int64_t nIn = 0;
    double dPriority = 0;
    for (const CTxIn& txin : stored.vin) {
        const CWalletTx& prev = pwallet->mapWallet[txin.prevout.hash];
        nIn += prev.vout[txin.prevout.n].nValue;
        dPriority += (double)prev.vout[txin.prevout.n].nValue * prev.GetChainDepth();
        EXPECT_TRUE(prev.IsSpent(txin.prevout.n));
    }
    const unsigned int nBytes = SerializedSize(static_cast<const CTransaction&>(stored), SERIAL_NETWORK,
                                               PROTOCOL_VERSION_NUMBER);
    const bool fFree = dPriority / nBytes > 57600000000.0 && nBytes < 10000;
    const int64_t nFee = nIn - stored.GetValueOut();
    EXPECT_EQ(nFee, fFree ? 0 : COIN_UNITS * (1 + nBytes / 1000));

    // Only the amount and the fee left the spendable balance; the change waits as trusted.
    EXPECT_EQ(pwallet->GetBalance(), nBalanceBefore - nAmount - nFee);
}

TEST_F(WalletNodeTest, ARestartAndTheReacceptKeepTheSentTransaction)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CKey keyFresh;
    keyFresh.MakeNewKey(true);
    CWalletTx wtx;
    ASSERT_EQ(Send(GetKeyID(keyFresh.GetPubKey()), 3 * COIN_UNITS, wtx), "");
    const uint256 hash = wtx.GetHash();
    const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
    const int64_t nBalance = Balance();

    CloseWallet();
    ASSERT_TRUE(RestartNode());
    EXPECT_FALSE(InPool(hash));
    OpenWallet();
    RegisterWallet(pwallet.get());
    {
        LOCK(ChainState().cs_main);
        pwallet->ReacceptWalletTransactions();
    }
    EXPECT_TRUE(InPool(hash));
    EXPECT_EQ(SpentFlags(), mapFlags);
    EXPECT_EQ(Balance(), nBalance);
}

TEST_F(WalletNodeTest, ACommitWhoseRecordsCannotBeWrittenSendsNothingAndChangesNothing)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CKey keyFresh;
    keyFresh.MakeNewKey(true);
    const CDestination dest = GetKeyID(keyFresh.GetPubKey());

    // The new record's write fails, or the first spent-flag write after it.
    for (int nWritesBefore : {0, 1}) {
        SCOPED_TRACE(nWritesBefore);
        const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
        const int64_t nBalance = Balance();
        const size_t nPool = ChainState().mempool.size();

        pwallet->nWrites = 0;
        pwallet->nWritesBeforeFailure = nWritesBefore;
        CWalletTx wtx;
        EXPECT_NE(Send(dest, 2 * COIN_UNITS, wtx), "");
        pwallet->nWritesBeforeFailure = -1;

        EXPECT_EQ(ChainState().mempool.size(), nPool);
        EXPECT_FALSE(Relayed(wtx.GetHash()));
        EXPECT_EQ(SpentFlags(), mapFlags);
        EXPECT_EQ(Balance(), nBalance);
        {
            LOCK(pwallet->cs_wallet);
            EXPECT_FALSE(pwallet->mapTimesRequested.count(wtx.GetHash()));
        }
    }
    // The file agrees: a reload holds the same records.
    const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
    CloseWallet();
    OpenWallet();
    EXPECT_EQ(SpentFlags(), mapFlags);
}

namespace {
// A disk that fills up during a send: the first writes to the wallet file still fit, every one
// after them fails. -1: room for everything.
int nWalletWritesThatFit = -1;
bool WalletDiskFillsUp(const std::string& strFile)
{
    if (strFile != "wallet.dat" || nWalletWritesThatFit < 0) return false;
    if (nWalletWritesThatFit == 0) return true;
    nWalletWritesThatFit--;
    return false;
}
} // namespace

// Whichever write the disk refuses, the send is refused with its own text and the wallet is as it
// was, in memory and after a restart: no record, no coin marked spent, the change key back in the
// pool. With room enough the same send goes through.
TEST_F(WalletNodeTest, ASendOnAFullDiskIsRefusedAndLeavesTheWalletAsItWasAfterARestart)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    const CDestination dest = ForeignKeyID();

    bool fSent = false;
    for (int nFit = 0; nFit < 40 && !fSent; nFit++) {
        SCOPED_TRACE(testing::Message() << nFit << " writes fit");
        const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
        const int64_t nBalance = Balance();
        const size_t nPool = ChainState().mempool.size();
        const std::set<int64_t> setKeyPool = WalletPoolIndexes(*pwallet);

        nWalletWritesThatFit = nFit;
        pfnDiskFullTest = &WalletDiskFillsUp;
        CWalletTx wtx;
        const std::string strError = Send(dest, 2 * COIN_UNITS, wtx);
        pfnDiskFullTest = nullptr;
        nWalletWritesThatFit = -1;
        if (strError.empty()) {
            fSent = true;
            EXPECT_TRUE(InPool(wtx.GetHash()));
            break;
        }
        EXPECT_EQ(strError, "Error: The transaction could not be written to the wallet file.");
        EXPECT_EQ(ChainState().mempool.size(), nPool);
        EXPECT_FALSE(Relayed(wtx.GetHash()));
        EXPECT_EQ(SpentFlags(), mapFlags);
        EXPECT_EQ(Balance(), nBalance);
        EXPECT_EQ(WalletPoolIndexes(*pwallet), setKeyPool);

        CloseWallet();
        OpenWallet();
        RegisterWallet(pwallet.get());
        EXPECT_EQ(SpentFlags(), mapFlags) << "the file holds another list than before";
        EXPECT_EQ(Balance(), nBalance);
        EXPECT_EQ(WalletPoolIndexes(*pwallet), setKeyPool);
    }
    EXPECT_TRUE(fSent);
}

TEST_F(WalletNodeTest, ATransactionThePoolRefusesGivesItsCoinsBack)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
    const int64_t nBalance = Balance();

    CKey keyFresh;
    keyFresh.MakeNewKey(true);
    CScript script;
    PayToDestination(script, GetKeyID(keyFresh.GetPubKey()));
    CWalletTx wtx;
    CReserveKey reservekey(pwallet.get());
    int64_t nFee = 0;
    ASSERT_TRUE(pwallet->BuildTransaction(script, 4 * COIN_UNITS, wtx, reservekey, nFee));
    // A broken signature: the pool refuses the transaction.
    wtx.vin[0].scriptSig = CScript() << std::vector<unsigned char>(71, 0x30);

    EXPECT_FALSE(pwallet->CommitTransaction(wtx, reservekey));
    EXPECT_FALSE(InPool(wtx.GetHash()));
    EXPECT_FALSE(Relayed(wtx.GetHash()));
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_FALSE(pwallet->mapWallet.count(wtx.GetHash()));
    }
    EXPECT_EQ(SpentFlags(), mapFlags);
    EXPECT_EQ(Balance(), nBalance);
}

TEST_F(WalletNodeTest, AResendAfterTheTimerAnnouncesTheUnconfirmedTransactionToAPeer)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nT0 = GetUnixTime();
    SetTimeOverride(nT0);
    CKey keyFresh;
    keyFresh.MakeNewKey(true);
    CWalletTx wtx;
    // Sent with no peer connected.
    ASSERT_EQ(Send(GetKeyID(keyFresh.GetPubKey()), 5 * COIN_UNITS, wtx), "");
    const uint256 hash = wtx.GetHash();
    CPeerNode* pnode = AddConnectedPeer("198.51.100.7");

    auto resendAt = [&](int64_t nTime) {
        SetTimeOverride(nTime);
        LOCK(ChainState().cs_main);
        pwallet->ResendWalletTransactions();
    };
    auto announcedNow = [&]() {
        SendPass(pnode, true);
        for (const CInv& inv : Announced(TakeSent(pnode)))
            if (inv.hashItem == hash) return true;
        return false;
    };

    // The chain sets the arrival time of a new tip under cs_main.
    auto tipArrivesAt = [](int64_t nTime) {
        LOCK(ChainState().cs_main);
        ChainState().nTipArrivalTime = nTime;
    };

    // A block arrives 300 seconds after the transaction entered the wallet: not overdue yet.
    tipArrivesAt(nT0 + 300);
    resendAt(nT0 + 400); // the first call only arms the timer
    EXPECT_FALSE(announcedNow());
    resendAt(nT0 + 399); // before the next run time
    EXPECT_FALSE(announcedNow());
    resendAt(nT0 + 400 + 1800);
    EXPECT_FALSE(announcedNow());

    // No block since that rebroadcast: nothing is sent however late it is.
    resendAt(nT0 + 400 + 2 * 1800);
    EXPECT_FALSE(announcedNow());

    // A block arrives after that rebroadcast: the next one announces the transaction.
    tipArrivesAt(nT0 + 400 + 2 * 1800 + 1);
    resendAt(nT0 + 400 + 3 * 1800);
    EXPECT_TRUE(announcedNow());
}

// Leaves the wallet one spendable coin (every other one marked spent in memory) and returns its
// value.
static int64_t LeaveOneCoin(CWallet& wallet)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    std::vector<CWalletOutput> vCoins;
    wallet.CollectAvailableCoins(vCoins, true);
    EXPECT_GT(vCoins.size(), 1u);
    for (size_t i = 1; i < vCoins.size(); i++)
        wallet.mapWallet[vCoins[i].pwtx->GetHash()].MarkSpent(vCoins[i].nIndex);
    EXPECT_EQ(wallet.GetBalance(), vCoins[0].pwtx->vout[vCoins[0].nIndex].nValue);
    return vCoins[0].pwtx->vout[vCoins[0].nIndex].nValue;
}

// Whether the wallet's rule lets the transaction go without the base fee.
static bool GoesFree(CWallet& wallet, const CTransaction& tx)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    double dPriority = 0;
    for (const CTxIn& txin : tx.vin) {
        const CWalletTx& prev = wallet.mapWallet[txin.prevout.hash];
        dPriority += (double)prev.vout[txin.prevout.n].nValue * prev.GetChainDepth();
    }
    const unsigned int nBytes = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    return dPriority / nBytes > 57600000000.0 && nBytes < 10000;
}

TEST_F(WalletNodeTest, AFeeFoundTooLowIsRaisedAndTheCoinsChosenAgain)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nCoin = LeaveOneCoin(*pwallet);
    ASSERT_GE(nCoin, 3 * COIN_UNITS);
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    const size_t nPool = WalletPoolSize(*pwallet);
    CScript script;
    PayToDestination(script, ForeignKeyID());

    // Half a coin to pay: the first attempt, without fee, makes an output below one coin, which
    // costs a coin; the second attempt pays it.
    {
        CWalletTx wtx;
        CReserveKey reservekey(pwallet.get());
        int64_t nFee = -1;
        ASSERT_TRUE(pwallet->BuildTransaction(script, COIN_UNITS / 2, wtx, reservekey, nFee));
        // The fixture's coins are worth hundreds of thousands of coins: their priority makes a
        // small transaction free of the base fee.
        ASSERT_TRUE(GoesFree(*pwallet, wtx));
        EXPECT_EQ(nFee, COIN_UNITS);
        ASSERT_EQ(wtx.vout.size(), 2u);
        EXPECT_EQ(wtx.vout[1].scriptPubKey, script);
        EXPECT_EQ(wtx.vout[0].nValue, nCoin - COIN_UNITS / 2 - nFee);
        EXPECT_EQ(WalletPoolSize(*pwallet), nPool - 1); // reserved for the change
    }
    EXPECT_EQ(WalletPoolSize(*pwallet), nPool); // given back unused

    // Half a coin of change goes to the fee: no change output, the key is given back.
    CWalletTx wtx;
    CReserveKey reservekey(pwallet.get());
    int64_t nFee = -1;
    ASSERT_TRUE(pwallet->BuildTransaction(script, nCoin - COIN_UNITS / 2, wtx, reservekey, nFee));
    EXPECT_EQ(nFee, COIN_UNITS / 2);
    ASSERT_EQ(wtx.vout.size(), 1u);
    EXPECT_EQ(WalletPoolSize(*pwallet), nPool);

    // A coin of change is not small: it stays as output 0.
    ASSERT_TRUE(pwallet->BuildTransaction(script, nCoin - COIN_UNITS, wtx, reservekey, nFee));
    EXPECT_EQ(nFee, 0);
    ASSERT_EQ(wtx.vout.size(), 2u);
    EXPECT_EQ(wtx.vout[0].nValue, COIN_UNITS);
}

TEST_F(WalletNodeTest, TheSendTextsTellWhatWentWrong)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nBalance = Balance();
    const size_t nRecords = [&] {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.size();
    }();
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    const size_t nPool = WalletPoolSize(*pwallet);
    CWalletTx wtx;

    EXPECT_EQ(Send(ForeignKeyID(), 0, wtx), "Invalid amount");
    EXPECT_EQ(Send(ForeignKeyID(), -5, wtx), "Invalid amount");
    nTransactionFee = 1000000;
    EXPECT_EQ(Send(ForeignKeyID(), nBalance, wtx), "Insufficient funds");
    nTransactionFee = 0;

    // The user declines the fee: nothing is recorded and the change key goes back.
    {
        boost::signals2::scoped_connection conn =
            coreUISignals.AskFeeApproval.connect([](int64_t, const std::string&) { return false; });
        EXPECT_EQ(Send(ForeignKeyID(), 2 * COIN_UNITS, wtx, true), "ABORTED");
    }
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapWallet.size(), nRecords);
    }
    EXPECT_EQ(WalletPoolSize(*pwallet), nPool);
    EXPECT_EQ(ChainState().mempool.size(), 0u);

    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("secret")));
    EXPECT_EQ(Send(ForeignKeyID(), 2 * COIN_UNITS, wtx),
              "Error: Wallet locked, unable to create transaction  ");
    EXPECT_EQ(Balance(), nBalance);
}

TEST_F(WalletNodeTest, ARecordThatCannotBeWrittenStillMarksWhatItSpends)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nBalance = Balance();
    CScript script;
    PayToDestination(script, ForeignKeyID());
    CWalletTx wtx;
    CReserveKey reservekey(pwallet.get());
    int64_t nFee = 0;
    ASSERT_TRUE(pwallet->BuildTransaction(script, 6 * COIN_UNITS, wtx, reservekey, nFee));

    int nNotified = 0;
    boost::signals2::scoped_connection conn = pwallet->NotifyTransactionChanged.connect(
        [&](CWallet*, const uint256& hash, ChangeType) { nNotified += hash == wtx.GetHash(); });
    pwallet->nWritesBeforeFailure = 0;
    {
        LOCK(ChainState().cs_main);
        EXPECT_FALSE(pwallet->AddToWallet(wtx));
    }
    pwallet->nWritesBeforeFailure = -1;
    EXPECT_EQ(nNotified, 0);
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    for (const CTxIn& txin : wtx.vin)
        EXPECT_TRUE(pwallet->mapWallet[txin.prevout.hash].IsSpent(txin.prevout.n));
    // The spent coin no longer counts; only the change of the transaction does.
    EXPECT_EQ(pwallet->GetBalance(), nBalance - 6 * COIN_UNITS - nFee);
}

// Many equal small coins beside one large one, all from an unconfirmed split of the wallet's last
// coin. An amount between two sums of small coins makes the usual choice take hundreds of them:
// too many for the size limit, so the fewest coins that pay are chosen instead. When even those
// are too many, the send fails before anything is signed and says so; an amount that a fitting
// number of small coins pays still takes them.
TEST_F(WalletNodeTest, CoinsTooManyForTheSizeLimitAreChosenAgainFewerOrTheSendSaysItIsTooLarge)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    const int64_t nCoin = LeaveOneCoin(*pwallet);
    ASSERT_GE(nCoin, 1000 * COIN_UNITS);
    CScript scriptMine;
    PayToDestination(scriptMine, GetKeyID(vKeys[1].GetPubKey()));
    constexpr int SMALL_COINS = 2000;
    const int64_t nSmall = nCoin / 8000;
    const int64_t nLarge = nCoin / 2;
    uint256 hashSplit;
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        std::vector<CWalletOutput> vCoins;
        pwallet->CollectAvailableCoins(vCoins, true);
        ASSERT_EQ(vCoins.size(), 1u);
        CTransaction txSplit;
        txSplit.vin.push_back(CTxIn(vCoins[0].pwtx->GetHash(), vCoins[0].nIndex));
        for (int i = 0; i < SMALL_COINS; i++)
            txSplit.vout.push_back(CTxOut(nSmall, scriptMine));
        txSplit.vout.push_back(CTxOut(nLarge, scriptMine));
        CWalletTx wtxSplit(pwallet.get(), txSplit);
        wtxSplit.vtxSupporting.push_back(*vCoins[0].pwtx);
        wtxSplit.fFromThisWallet = 1;
        ASSERT_TRUE(pwallet->AddToWallet(wtxSplit));
        hashSplit = txSplit.GetHash();
        ASSERT_TRUE(pwallet->mapWallet[hashSplit].IsConfirmed());
    }
    CScript scriptForeign;
    PayToDestination(scriptForeign, ForeignKeyID());
    const auto SignedSize = [](const CTransaction& tx) {
        return SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    };

    struct Case
    {
        const char* name;
        int64_t nAmount;
        size_t nInputs; // 0: the large coin alone
    };
    const std::vector<Case> cases = {
        {"a thousand small coins would be too many: the large one", 999 * nSmall + nSmall / 2, 0},
        {"ten small coins fit: they are taken", 10 * nSmall + nSmall / 2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWalletTx wtx;
        CReserveKey reservekey(pwallet.get());
        int64_t nFee = 0;
        bool fTooLarge = true;
        ASSERT_TRUE(pwallet->BuildTransaction(scriptForeign, c.nAmount, wtx, reservekey, nFee, &fTooLarge));
        EXPECT_FALSE(fTooLarge);
        EXPECT_LT(SignedSize(wtx), MAX_WALLET_TX_SIZE);
        if (c.nInputs == 0) {
            ASSERT_EQ(wtx.vin.size(), 1u);
            EXPECT_EQ(wtx.vin[0].prevout, COutPoint(hashSplit, SMALL_COINS));
        } else {
            EXPECT_EQ(wtx.vin.size(), c.nInputs);
        }
    }

    // Without the large coin no choice fits: nothing is recorded and the change key goes back.
    {
        LOCK(pwallet->cs_wallet);
        pwallet->mapWallet[hashSplit].MarkSpent(SMALL_COINS);
    }
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    const size_t nPool = WalletPoolSize(*pwallet);
    const size_t nRecords = [&] {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.size();
    }();
    CWalletTx wtx;
    EXPECT_EQ(Send(ForeignKeyID(), 999 * nSmall + nSmall / 2, wtx),
              "Error: This transaction is too large. Try sending a smaller amount or sending it in several parts.  ");
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapWallet.size(), nRecords);
    }
    EXPECT_EQ(WalletPoolSize(*pwallet), nPool);
    {
        CReserveKey reservekey(pwallet.get());
        int64_t nFee = 0;
        bool fTooLarge = false;
        EXPECT_FALSE(pwallet->BuildTransaction(scriptForeign, 999 * nSmall + nSmall / 2, wtx, reservekey, nFee,
                                               &fTooLarge));
        EXPECT_TRUE(fTooLarge);
    }
}
