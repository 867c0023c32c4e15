// The wallet on the fixture chain in a real block-index database, with a real wallet file and
// in-process peers: tracking and rescanning, sending, committing, restarting and rebroadcasting.

#include "net/peertestenv.h"

#include "common/logcapture.h"

#include "chain/blockindex.h"
#include "chain/mempool.h"
#include "net/relay.h"
#include "script/keystore.h"
#include "script/standard.h"
#include "util/args.h"
#include "util/time.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace nettest;

namespace {

// A wallet whose transaction-record writes can be made to fail from the nth one on.
class CFailingWallet : public CWallet
{
public:
    explicit CFailingWallet(const std::string& strFile) : CWallet(strFile) {}
    mutable int nWritesBeforeFailure = -1; // -1: never fail
    mutable int nWrites = 0;

    bool WriteWalletTxRecord(const CWalletTx& wtx) const override
    {
        nWrites++;
        if (nWritesBeforeFailure >= 0 && nWrites > nWritesBeforeFailure) return false;
        return CWallet::WriteWalletTxRecord(wtx);
    }
};

struct CExpectedBalances
{
    int64_t nBalance = 0;
    int64_t nImmature = 0;
    int nConcerning = 0;
};

} // namespace

class WalletNodeTest : public PeerTest
{
protected:
    std::unique_ptr<CFailingWallet> pwallet;
    CBasicKeyStore keysMine; // what the wallet holds, for the test's own reckoning

    void SetUp() override
    {
        PeerTest::SetUp();
        mapArgValues["-flushwallet"] = "0";
        mapArgValues["-keypool"] = "3";
        ResetWalletResendTimer();
        ClearRelayMap();
        for (int i : {1, 2})
            ASSERT_TRUE(keysMine.AddKey(vKeys[i]));
        OpenWallet();
        for (int i : {1, 2})
            ASSERT_TRUE(pwallet->AddKey(vKeys[i]));
    }

    void TearDown() override
    {
        CloseWallet();
        mapArgValues.erase("-flushwallet");
        mapArgValues.erase("-keypool");
        nTransactionFee = 0;
        PeerTest::TearDown();
    }

    void OpenWallet()
    {
        pwallet.reset(new CFailingWallet("wallet.dat"));
        bool fFirstRun = false;
        ASSERT_EQ(pwallet->LoadWalletFile(fFirstRun), LOAD_OK);
    }

    void CloseWallet()
    {
        if (pwallet) UnregisterWallet(pwallet.get());
        pwallet.reset();
    }

    // Balances reckoned from the fixture blocks up to the tip: every output paying the wallet's
    // keys that no later main-chain transaction spends; coinbases count as spendable from 50
    // confirmations, as immature from 2.
    CExpectedBalances Reckon() const
    {
        struct COut
        {
            int64_t nValue;
            int nHeight;
            bool fCoinbase;
        };
        std::map<COutPoint, COut> mapUnspent;
        CExpectedBalances expected;
        for (int h = 0; h <= nBestHeight; h++) {
            for (const CTransaction& tx : vMain[h].block.vtx) {
                bool fConcerns = false;
                for (const CTxIn& txin : tx.vin)
                    if (mapUnspent.erase(txin.prevout)) fConcerns = true;
                for (uint32_t n = 0; n < tx.vout.size(); n++) {
                    if (!IsMine(keysMine, tx.vout[n].scriptPubKey)) continue;
                    mapUnspent[COutPoint(tx.GetHash(), n)] = COut{tx.vout[n].nValue, h, tx.IsCoinbase()};
                    fConcerns = true;
                }
                if (fConcerns) expected.nConcerning++;
            }
        }
        for (const auto& item : mapUnspent) {
            const int nDepth = nBestHeight - item.second.nHeight + 1;
            if (!item.second.fCoinbase || nDepth >= 50)
                expected.nBalance += item.second.nValue;
            else if (nDepth >= 2)
                expected.nImmature += item.second.nValue;
        }
        return expected;
    }

    void ExpectBalancesAsReckoned()
    {
        const CExpectedBalances expected = Reckon();
        LOCK(cs_main);
        EXPECT_EQ(pwallet->GetBalance(), expected.nBalance);
        EXPECT_EQ(pwallet->GetImmatureBalance(), expected.nImmature);
        EXPECT_EQ(pwallet->GetUnconfirmedBalance(), 0);
    }

    static bool InPool(const uint256& hash)
    {
        LOCK(mempool.cs);
        return mempool.HasTx(hash);
    }

    static bool Relayed(const uint256& hash)
    {
        CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        return FindRelayedMessage(CInv(INV_TYPE_TX, hash), ss);
    }

    static std::vector<CInv> Announced(const std::vector<CWireMessage>& v)
    {
        std::vector<CInv> vInv;
        for (const CWireMessage& msg : v) {
            if (msg.strCommand != "inv") continue;
            std::vector<CInv> vPart;
            CDataStream ss = msg.Stream();
            ss >> vPart;
            vInv.insert(vInv.end(), vPart.begin(), vPart.end());
        }
        return vInv;
    }

    // Spent flags of every record.
    std::map<uint256, std::vector<char>> SpentFlags() const
    {
        LOCK(pwallet->cs_wallet);
        std::map<uint256, std::vector<char>> map;
        for (const auto& item : pwallet->mapWallet)
            map[item.first] = item.second.vfOutputSpent;
        return map;
    }

    int64_t Balance() const
    {
        LOCK(cs_main);
        return pwallet->GetBalance();
    }
};

TEST_F(WalletNodeTest, TheRescanFindsTheWalletsCoinbasesAndSpends)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    EXPECT_TRUE(pwallet->mapWallet.empty());

    const CExpectedBalances expected = Reckon();
    LOCK(cs_main);
    int nFailures = -1;
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(pindexGenesis, true, &nFailures), expected.nConcerning);
    EXPECT_EQ(nFailures, 0);
    EXPECT_EQ((int)pwallet->mapWallet.size(), expected.nConcerning);
    ExpectBalancesAsReckoned();
    EXPECT_GT(expected.nBalance, 0);
    EXPECT_GT(expected.nImmature, 0);

    // Again: with update off nothing is new; with update on every known transaction counts.
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(pindexGenesis, false), 0);
    EXPECT_EQ(pwallet->ScanBlocksForTransactions(pindexGenesis, true), expected.nConcerning);
    ExpectBalancesAsReckoned();
}

TEST_F(WalletNodeTest, ARegisteredWalletTracksTheBlocksAsTheyConnect)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    EXPECT_EQ((int)pwallet->mapWallet.size(), Reckon().nConcerning);
    ExpectBalancesAsReckoned();
}

TEST_F(WalletNodeTest, AnUnreadableBlockIsCountedAsAFailureAndTheScanGoesOn)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CBlockIndexEntry* pindexBad = Entry(vMain[52]);
    ASSERT_NE(pindexBad, nullptr);
    // The header's version bytes: the stored block then no longer has the indexed hash.
    dbtest::PatchFile(BlockFilePath(), pindexBad->nBlockPos, {0xEE, 0xEE});

    LOCK(cs_main);
    int nFailures = 0;
    int nStored = 0;
    const std::string strLog =
        CaptureDebugLog([&] { nStored = pwallet->ScanBlocksForTransactions(pindexGenesis, true, &nFailures); });
    EXPECT_EQ(nFailures, 1);
    EXPECT_NE(strLog.find("ScanBlocksForTransactions() : block " + vMain[52].block.GetHash().ToHex()),
              std::string::npos);
    // Blocks after the bad one were still read: the height-89 spend to K2 is there.
    EXPECT_TRUE(pwallet->mapWallet.count(vMain[89].block.vtx[1].GetHash()));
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
    ASSERT_EQ(pwallet->SendToDestination(dest, nAmount, wtx), "");

    const uint256 hash = wtx.GetHash();
    EXPECT_TRUE(InPool(hash));
    EXPECT_TRUE(Relayed(hash));

    LOCK2(cs_main, pwallet->cs_wallet);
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
    ASSERT_EQ(pwallet->SendToDestination(GetKeyID(keyFresh.GetPubKey()), 3 * COIN_UNITS, wtx), "");
    const uint256 hash = wtx.GetHash();
    const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
    const int64_t nBalance = Balance();

    CloseWallet();
    ASSERT_TRUE(RestartNode());
    EXPECT_FALSE(InPool(hash));
    OpenWallet();
    RegisterWallet(pwallet.get());
    {
        LOCK(cs_main);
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
        const size_t nPool = mempool.size();

        pwallet->nWrites = 0;
        pwallet->nWritesBeforeFailure = nWritesBefore;
        CWalletTx wtx;
        EXPECT_NE(pwallet->SendToDestination(dest, 2 * COIN_UNITS, wtx), "");
        pwallet->nWritesBeforeFailure = -1;

        EXPECT_EQ(mempool.size(), nPool);
        EXPECT_FALSE(Relayed(wtx.GetHash()));
        EXPECT_EQ(SpentFlags(), mapFlags);
        EXPECT_EQ(Balance(), nBalance);
        EXPECT_FALSE(pwallet->mapTimesRequested.count(wtx.GetHash()));
    }
    // The file agrees: a reload holds the same records.
    const std::map<uint256, std::vector<char>> mapFlags = SpentFlags();
    CloseWallet();
    OpenWallet();
    EXPECT_EQ(SpentFlags(), mapFlags);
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
    EXPECT_FALSE(pwallet->mapWallet.count(wtx.GetHash()));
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
    ASSERT_EQ(pwallet->SendToDestination(GetKeyID(keyFresh.GetPubKey()), 5 * COIN_UNITS, wtx), "");
    const uint256 hash = wtx.GetHash();
    CPeerNode* pnode = AddConnectedPeer("198.51.100.7");

    auto resendAt = [&](int64_t nTime) {
        SetTimeOverride(nTime);
        LOCK(cs_main);
        pwallet->ResendWalletTransactions();
    };
    auto announcedNow = [&]() {
        SendPass(pnode, true);
        for (const CInv& inv : Announced(TakeSent(pnode)))
            if (inv.hashItem == hash) return true;
        return false;
    };

    // A block arrives 300 seconds after the transaction entered the wallet: not overdue yet.
    nTipArrivalTime = nT0 + 300;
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
    nTipArrivalTime = nT0 + 400 + 2 * 1800 + 1;
    resendAt(nT0 + 400 + 3 * 1800);
    EXPECT_TRUE(announcedNow());
}
