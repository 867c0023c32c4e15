/*
 * Plays short message exchanges with connected peers and checks how a transaction moves between
 * them, the memory pool and the orphan map. Nothing runs on its own: Deliver hands a message to a
 * peer, HandleReceived processes it, SendPass produces the outgoing messages and TakeSent takes
 * them away for inspection, so the order of these calls decides what a test sees. The spent
 * outputs come from the first transactions of imported blocks, signed with the fixture's keys. The
 * pool is read under its own lock and the orphan map under cs_main.
 */
#include "net/peertestenv.h"

#include "chain/chainstate.h"
#include "common/logcapture.h"
#include "chain/mempool.h"
#include "net/netstate.h"
#include "script/keystore.h"
#include "script/sign.h"
#include "util/strencodings.h"
#include "util/sync.h"

#include <gtest/gtest.h>

using namespace nettest;

class TxRelayTest : public PeerTest
{
protected:
    CBasicKeyStore keystore;
    CPeerNode* pa = nullptr; // announces and sends the transactions
    CPeerNode* pb = nullptr;
    CPeerNode* pc = nullptr;

    void SetUp() override
    {
        PeerTest::SetUp();
        // The spent block outputs pay to these keys, so Spend can sign for them.
        for (const CKey& key : vKeys)
            ASSERT_TRUE(keystore.AddKey(key));
        // The import has to reach well past blocks 45 to 48 of vMain, whose coinbases the tests
        // spend.
        ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
        pa = AddConnectedPeer("198.51.100.1");
        pb = AddConnectedPeer("198.51.100.2");
        pc = AddConnectedPeer("198.51.100.3");
    }

    // Whether the chain state keeps the transaction as an orphan.
    static bool IsOrphan(const uint256& hash)
    {
        LOCK(ChainState().cs_main);
        return ChainState().mapOrphan.count(hash) != 0;
    }

    // Spends output n of txFrom back to the same script, one coin less (the fee).
    CTransaction Spend(const CTransaction& txFrom, uint32_t n)
    {
        // The value and script are read from txFrom itself, so the parent need not be in a block
        // or the pool. This lets a test build a child before its parent was sent. Output n must
        // exist and hold more than one coin.
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout = COutPoint(txFrom.GetHash(), n);
        tx.vout.push_back(CTxOut(txFrom.vout[n].nValue - COIN_UNITS, txFrom.vout[n].scriptPubKey));
        EXPECT_TRUE(SignTxInput(keystore, txFrom, tx, 0));
        return tx;
    }

    // The inventory entries of the "inv" messages in what was sent.
    static std::vector<CInv> Announced(const std::vector<CWireMessage>& v)
    {
        // One pass may send several messages, so entries of different "inv" messages are joined in
        // sending order and other commands are skipped.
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

    void ReceiveTx(CPeerNode* pnode, const CTransaction& tx)
    {
        Deliver(pnode, "tx", Payload(60003, tx));
        HandleReceived(pnode);
    }
};

TEST_F(TxRelayTest, AnAnnouncedTransactionIsRequestedAcceptedAndAnnouncedOnward)
{
    const CTransaction tx = Spend(vMain[45].block.vtx[0], 0);
    const CInv inv(INV_TYPE_TX, tx.GetHash());
    Deliver(pa, "inv", Payload(60003, std::vector<CInv>{inv}));
    HandleReceived(pa);
    // A request does not wait for a trickle pass, so false is enough here.
    SendPass(pa, false);
    std::vector<CWireMessage> v = TakeSent(pa);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"getdata"});
    std::vector<CInv> vRequested;
    CDataStream ss = v[0].Stream();
    ss >> vRequested;
    ASSERT_EQ(vRequested.size(), 1u);
    EXPECT_EQ(vRequested[0].hashItem, tx.GetHash());

    ReceiveTx(pa, tx);
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(tx.GetHash()));
    }
    // The arrival of the transaction must also clear its pending request, or it could be asked for
    // again.
    EXPECT_FALSE(NetState().mapInvAskTime.Has(inv));
    // A trickle pass tells the third peer; the sender is not told its own transaction.
    SendPass(pc, true);
    // The sender gets a trickle pass too; without one its empty result would prove nothing.
    SendPass(pa, true);
    const std::vector<CInv> vAnnounced = Announced(TakeSent(pc));
    ASSERT_EQ(vAnnounced.size(), 1u);
    EXPECT_EQ(vAnnounced[0].hashItem, tx.GetHash());
    EXPECT_TRUE(Announced(TakeSent(pa)).empty());

    // The third peer fetches it from the relay map, byte for byte what was received.
    Deliver(pc, "getdata", Payload(60003, std::vector<CInv>{inv}));
    HandleReceived(pc);
    v = TakeSent(pc);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"tx"});
    EXPECT_EQ(v[0].vchPayload, Payload(60003, tx));
}

TEST_F(TxRelayTest, APoolTransactionThatWasNeverRelayedIsNotServed)
{
    const CTransaction tx = Spend(vMain[46].block.vtx[0], 0);
    {
        // Submitting straight to the pool bypasses the message handling, so the transaction is in
        // the pool but not in the relay map that getdata is answered from.
        CTxDB txdb("r");
        ASSERT_TRUE(SubmitToMemPool(tx, txdb, true));
    }
    Deliver(pb, "getdata", Payload(60003, std::vector<CInv>{CInv(INV_TYPE_TX, tx.GetHash())}));
    HandleReceived(pb);
    EXPECT_TRUE(TakeSent(pb).empty());
}

TEST_F(TxRelayTest, AnOrphanIsAcceptedWhenItsParentArrives)
{
    const CTransaction txParent = Spend(vMain[47].block.vtx[0], 0);
    // With a coinbase of v coins the parent pays v - 1 and the child v - 2, so both carry a fee of
    // one coin.
    const CTransaction txChild = Spend(txParent, 0);
    ReceiveTx(pa, txChild);
    EXPECT_TRUE(IsOrphan(txChild.GetHash()));
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_FALSE(ChainState().mempool.HasTx(txChild.GetHash()));
    }
    // Handling the parent also retries the orphans that wait for it, so the child gets in without
    // being sent again.
    const std::string strLog = CaptureDebugLog([&] { ReceiveTx(pa, txParent); });
    EXPECT_NE(strLog.find("   accepted orphan tx " + txChild.GetHash().ToHexPrefix(10) + "\n"), std::string::npos);
    EXPECT_FALSE(IsOrphan(txChild.GetHash()));
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(txParent.GetHash()));
        EXPECT_TRUE(ChainState().mempool.HasTx(txChild.GetHash()));
    }
    SendPass(pb, true);
    const std::vector<CInv> vAnnounced = Announced(TakeSent(pb));
    ASSERT_EQ(vAnnounced.size(), 2u);
    // The parent is announced before the child, so a peer that fetches in this order does not meet
    // an orphan.
    EXPECT_EQ(vAnnounced[0].hashItem, txParent.GetHash());
    EXPECT_EQ(vAnnounced[1].hashItem, txChild.GetHash());
}

TEST_F(TxRelayTest, AnInvalidTransactionCostsItsPoints)
{
    CTransaction tx = Spend(vMain[48].block.vtx[0], 0);
    tx.vout.clear(); // no outputs: refused by the context-free checks
    ReceiveTx(pa, tx);
    // Checks just that the score rises, leaving the number of points open.
    EXPECT_GT(pa->nBanScore, 0);
}
