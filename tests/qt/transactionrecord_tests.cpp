// Transaction records over a real wallet on the fixture chain: which transactions get rows, how
// one transaction is split into records (the fee on the first foreign output), the sort key, the
// identifier and the lazily computed status.
#include "guiwallettest.h"

#include "chain/chainstate.h"
#include "qt/transactionrecord.h"

#include "script/standard.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int64_t COIN = 100000000;
// A fixed receive time, so that the sort keys can be written out in full.
constexpr uint32_t TIME = 1700000000;

// Gives the wallet two keys of its own and two coinbases to spend. Build then makes transactions
// that are neither signed nor stored, and each test splits them into records and updates their
// status.
class TransactionRecordTest : public guitest::GuiWalletTest
{
protected:
    static constexpr int HEIGHT = 12;
    static constexpr int K2 = 2;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        // With a second owned key, the tests can tell two receipts apart and pay from the wallet
        // to itself at another address.
        ASSERT_TRUE(pwallet->AddKey(vKeys[K2]));
        // The coinbases of heights 1 and 6 fund the sends below.
        StoreAndReport(CoinbaseRecord(1));
        StoreAndReport(CoinbaseRecord(6));
    }

    static CScript ScriptTo(const CKey& key)
    {
        CScript script;
        PayToDestination(script, GetKeyID(key.GetPubKey()));
        return script;
    }
    // The small number is used directly as a key hash for which the wallet has no key, so the
    // output counts as someone else's.
    static CScript ScriptToForeign(uint64_t nId)
    {
        CScript script;
        PayToDestination(script, CKeyID(uint160(nId)));
        return script;
    }
    int64_t CoinbaseValue(int nHeight) const { return vMain[nHeight].block.vtx[0].vout[0].nValue; }
    COutPoint WalletCoin(int nHeight) const { return COutPoint(vMain[nHeight].block.vtx[0].GetHash(), 0); }
    // Points at a transaction the wallet does not have, so an input spending it adds nothing to
    // the debit.
    static COutPoint ForeignCoin(uint64_t n) { return COutPoint(uint256(n), 0); }

    // The default sequence 0xFFFFFFFF marks an input as final, and when all inputs are final the
    // lock time has no effect. Tests that want a lock to hold must pass a lower sequence; the same
    // one is set on each input.
    CWalletTx Build(const std::vector<COutPoint>& vPrevouts, const std::vector<std::pair<CScript, int64_t>>& vOut,
                    uint32_t nLockTime = 0, uint32_t nSequence = 0xFFFFFFFF) const
    {
        CTransaction tx;
        for (const COutPoint& prevout : vPrevouts) {
            CTxIn txin;
            txin.prevout = prevout;
            txin.nSequence = nSequence;
            tx.vin.push_back(txin);
        }
        for (const auto& out : vOut)
            tx.vout.push_back(CTxOut(out.second, out.first));
        tx.nLockTime = nLockTime;
        CWalletTx wtx(pwallet.get(), tx);
        wtx.nReceivedTime = TIME;
        return wtx;
    }

    // The fields are padded with zeros to a fixed width so that comparing the strings orders them
    // like the numbers. Height 11, a coinbase, time 1700000000 and part 0 give
    // 0000000011-1-1700000000-000.
    static std::string Key(int nHeight, bool fCoinbase, uint32_t nTime, int nPart)
    {
        char sz[64];
        snprintf(sz, sizeof(sz), "%010d-%01d-%010u-%03d", nHeight, fCoinbase ? 1 : 0, nTime, nPart);
        return sz;
    }
};

struct ExpectedRecord
{
    TransactionRecord::Type type;
    std::string address;
    int64_t debit;
    int64_t credit;
};

TEST_F(TransactionRecordTest, DecompositionTable)
{
    const int64_t V1 = CoinbaseValue(1);
    const int64_t V6 = CoinbaseValue(6);
    const int64_t FEE = 100000; // 0.001 coin
    const std::string A1 = AddressOf(vKeys[K1]), A2 = AddressOf(vKeys[K2]);
    const std::string F1 = CBase58Address(CKeyID(uint160(0x51))).ToString();
    const std::string F2 = CBase58Address(CKeyID(uint160(0x52))).ToString();

    struct Case
    {
        const char* name;
        CWalletTx wtx;
        std::vector<ExpectedRecord> expected;
    };
    // The first output has no address and is not the wallet's, so it gets no row. The receipt is
    // output 1 but still becomes part 0.
    CWalletTx wtxNote = Build({ForeignCoin(9)}, {{CScript() << OP_1, 1}, {ScriptTo(vKeys[K1]), 3 * COIN}});
    CScript scriptBare;
    // Pays to the public key itself instead of its hash; the record must still show the same
    // address A1.
    scriptBare << vKeys[K1].GetPubKey() << OP_CHECKSIG;
    CWalletTx wtxBare = Build({ForeignCoin(10)}, {{scriptBare, 2 * COIN}});
    wtxBare.mapTxInfo["from"] = "a friend";
    // OP_1 alone yields no address, so the record falls back on the "to" note. Outputs total V1 -
    // FEE, and the change back to K1 gets no row of its own.
    CWalletTx wtxSentOther = Build({WalletCoin(1)}, {{CScript() << OP_1, COIN}, {ScriptTo(vKeys[K1]), V1 - COIN - FEE}});
    wtxSentOther.mapTxInfo["to"] = "a shop";

    // Change is left out and the fee is charged once, to the first foreign output. Sending 5 COIN
    // gives a debit of -(500000000 + 100000) = -500100000; with two recipients the second carries
    // only its own value. A payment to self costs just the fee, and mixed inputs collapse into one
    // record with the net amount.
    std::vector<Case> vCases = {
        {"two receives", Build({ForeignCoin(7)}, {{ScriptTo(vKeys[K1]), COIN}, {ScriptTo(vKeys[K2]), 2 * COIN}}),
         {{TransactionRecord::ReceivedWithAddress, A1, 0, COIN},
          {TransactionRecord::ReceivedWithAddress, A2, 0, 2 * COIN}}},
        {"receive beside a foreign output", wtxNote, {{TransactionRecord::ReceivedWithAddress, A1, 0, 3 * COIN}}},
        // A pay-to-key output has an address too: the "from" note is not used.
        {"receive to a bare key", wtxBare, {{TransactionRecord::ReceivedWithAddress, A1, 0, 2 * COIN}}},
        {"send with change and fee",
         Build({WalletCoin(1)}, {{ScriptTo(vKeys[K1]), V1 - 5 * COIN - FEE}, {ScriptToForeign(0x51), 5 * COIN}}),
         {{TransactionRecord::SentToAddress, F1, -(5 * COIN + FEE), 0}}},
        {"send to two, fee on the first",
         Build({WalletCoin(1)}, {{ScriptToForeign(0x51), COIN}, {ScriptToForeign(0x52), V1 - COIN - FEE}}),
         {{TransactionRecord::SentToAddress, F1, -(COIN + FEE), 0},
          {TransactionRecord::SentToAddress, F2, -(V1 - COIN - FEE), 0}}},
        {"send to a non-address script", wtxSentOther, {{TransactionRecord::SentToOther, "a shop", -(COIN + FEE), 0}}},
        {"payment to self", Build({WalletCoin(1), WalletCoin(6)}, {{ScriptTo(vKeys[K2]), V1 + V6 - FEE}}),
         {{TransactionRecord::PaymentToSelf, "", -FEE, 0}}},
        {"mixed inputs, no gain", Build({WalletCoin(1), ForeignCoin(8)}, {{ScriptToForeign(0x51), V1}}),
         {{TransactionRecord::Other, "", -V1, 0}}},
    };

    // Held for the whole loop, cs_main first, so that chain and wallet cannot change between
    // splitting a transaction and updating its records.
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    for (Case& c : vCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TransactionRecord::showTransaction(c.wtx));
        QList<TransactionRecord> records = TransactionRecord::decomposeTransaction(pwallet.get(), c.wtx);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // record number and could run past its end.
        ASSERT_EQ(records.size(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < records.size(); i++) {
            TransactionRecord& rec = records[i];
            const ExpectedRecord& e = c.expected[i];
            EXPECT_EQ(rec.hash, c.wtx.GetHash());
            EXPECT_EQ(rec.time, TIME);
            EXPECT_EQ(rec.type, e.type) << i;
            EXPECT_EQ(rec.address, e.address) << i;
            EXPECT_EQ(rec.debit, e.debit) << i;
            EXPECT_EQ(rec.credit, e.credit) << i;
            // The part number counts records, not outputs: in the send with change, the foreign
            // output is second in the transaction but its record is part 0.
            EXPECT_EQ(rec.partIndex, i);
            char szId[16];
            snprintf(szId, sizeof(szId), "-%03d", i);
            EXPECT_EQ(rec.getTxID(), c.wtx.GetHash().ToHex() + szId);
            // Splitting does not compute the status. A new record asks for an update, and
            // updateStatus clears that request while the chain stays the same.
            EXPECT_TRUE(rec.statusUpdateNeeded());
            rec.updateStatus(c.wtx);
            EXPECT_FALSE(rec.statusUpdateNeeded());
            // Outside any block: the highest height, so it sorts first under a descending sort.
            EXPECT_EQ(rec.status.sortKey, Key(2147483647, false, TIME, i));
            EXPECT_EQ(rec.status.depth, 0);
        }
    }
}

TEST_F(TransactionRecordTest, CoinbaseRowsFromTheSecondConfirmation)
{
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    // The tip's coinbase is at depth 1: no rows.
    CWalletTx wtxTip = CoinbaseRecord(HEIGHT);
    // The depth counts the block itself, so the tip is at 1. The check guards the premise: at any
    // other depth the refusal below would prove something else.
    ASSERT_EQ(wtxTip.GetChainDepth(), 1);
    EXPECT_FALSE(TransactionRecord::showTransaction(wtxTip));

    // Height 11 (paying K1) is at depth 2: one Mined record with an empty address.
    CWalletTx wtx = CoinbaseRecord(11);
    // Replaces the record's own receive time so that the sort key below is predictable.
    wtx.nReceivedTime = TIME;
    ASSERT_EQ(wtx.GetChainDepth(), 2);
    EXPECT_TRUE(TransactionRecord::showTransaction(wtx));
    QList<TransactionRecord> records = TransactionRecord::decomposeTransaction(pwallet.get(), wtx);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].type, TransactionRecord::Mined);
    EXPECT_EQ(records[0].address, "");
    EXPECT_EQ(records[0].credit, CoinbaseValue(11));
    records[0].updateStatus(wtx);
    EXPECT_EQ(records[0].status.sortKey, Key(11, true, TIME, 0));
    EXPECT_EQ(records[0].status.maturity, TransactionRecord::Immature);
    // The depth is 2 here and 48 more blocks are needed; the count goes down as the chain grows.
    EXPECT_EQ(records[0].status.blocksToMaturity, 48);
    EXPECT_EQ(records[0].status.state, TransactionRecord::Unconfirmed);

    // A coinbase that left the main chain (no known block: depth 0) is not accepted.
    CWalletTx wtxOrphan = wtx;
    // No block with this hash is known, so the depth falls to 0 and the coinbase no longer gets a
    // row.
    wtxOrphan.hashBlock = uint256(0x99);
    EXPECT_FALSE(TransactionRecord::showTransaction(wtxOrphan));
    // A copy of a record whose status is already current: calling updateStatus directly recomputes
    // it anyway, turning Immature into NotAccepted and moving the height in the sort key back to
    // the maximum.
    TransactionRecord rec = records[0];
    rec.updateStatus(wtxOrphan);
    EXPECT_EQ(rec.status.maturity, TransactionRecord::NotAccepted);
    EXPECT_EQ(rec.status.sortKey, Key(2147483647, true, TIME, 0));
}

TEST_F(TransactionRecordTest, StatusStatesTable)
{
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    // Read once, so that lock dates and receive times share one base. The offsets of 1000 and 3600
    // seconds are wide enough that the test's own running time does not matter.
    const int64_t nNow = GetNetworkTime();
    struct Case
    {
        const char* name;
        uint32_t nLockTime;
        uint32_t nSequence;
        uint32_t nReceived;
        TransactionRecord::State state;
        int64_t openLimit;
    };
    // A lock time below 500000000 is a block height, and from there on a date. With height 12, a
    // lock at 1000 leaves 988 blocks open, while a lock at 11 has been reached. Sequence 0 keeps
    // the lock in force; with final inputs the same lock is ignored and the limit is 0.
    const Case vCases[] = {
        {"lock height ahead, open input", 1000, 0, uint32_t(nNow), TransactionRecord::OpenForBlocks, 1000 - HEIGHT},
        {"lock height ahead, final inputs", 1000, 0xFFFFFFFF, uint32_t(nNow), TransactionRecord::Unconfirmed, 0},
        {"lock height reached", HEIGHT - 1, 0, uint32_t(nNow), TransactionRecord::Unconfirmed, 0},
        {"lock date ahead", uint32_t(nNow + 3600), 0, uint32_t(nNow), TransactionRecord::OpenUntilDate, nNow + 3600},
        {"lock date passed", 500000000, 0, uint32_t(nNow), TransactionRecord::Unconfirmed, 0},
        // Offline needs a request count of exactly 0; an untracked transaction (-1) never is.
        {"old and untracked", 0, 0xFFFFFFFF, uint32_t(nNow - 1000), TransactionRecord::Unconfirmed, 0},
        {"received in the future", 0, 0xFFFFFFFF, uint32_t(nNow + 1000), TransactionRecord::Unconfirmed, 0},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.name);
        CWalletTx wtx = Build({ForeignCoin(7)}, {{ScriptTo(vKeys[K1]), COIN}}, c.nLockTime, c.nSequence);
        wtx.nReceivedTime = c.nReceived;
        // The only output pays K1, so there is exactly one record to take.
        TransactionRecord rec = TransactionRecord::decomposeTransaction(pwallet.get(), wtx).at(0);
        rec.updateStatus(wtx);
        EXPECT_EQ(rec.status.state, c.state);
        EXPECT_EQ(rec.status.openLimit, c.openLimit);
        EXPECT_EQ(rec.status.computedAtHeight, HEIGHT);
        // Only a coinbase has to mature; other transactions count as mature even at depth 0.
        EXPECT_EQ(rec.status.maturity, TransactionRecord::Mature);
    }

    // Depth 2 is unconfirmed, depth 3 fully confirmed: the coinbases of heights 11 and 6.
    CWalletTx wtx11 = CoinbaseRecord(11);
    TransactionRecord rec11 = TransactionRecord::decomposeTransaction(pwallet.get(), wtx11).at(0);
    rec11.updateStatus(wtx11);
    EXPECT_EQ(rec11.status.depth, 2);
    EXPECT_EQ(rec11.status.state, TransactionRecord::Unconfirmed);
    // SetUp stored this coinbase, so the lookup finds it; at() would throw if it were absent. Its
    // depth is 12 - 6 + 1 = 7.
    CWalletTx wtx6 = pwallet->mapWallet.at(vMain[6].block.vtx[0].GetHash());
    TransactionRecord rec6 = TransactionRecord::decomposeTransaction(pwallet.get(), wtx6).at(0);
    rec6.updateStatus(wtx6);
    EXPECT_EQ(rec6.status.depth, 7);
    EXPECT_EQ(rec6.status.state, TransactionRecord::FullyConfirmed);
    EXPECT_TRUE(rec6.status.confirmed);
}

} // namespace
