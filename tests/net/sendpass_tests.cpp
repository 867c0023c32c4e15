/*
 * Drives SendPass by hand on test peers and checks which messages it puts into their send buffers.
 * A test fills a peer's address, inventory or request queue, runs a pass with the trickle flag on
 * or off, and takes out the result with TakeSent, which also empties the buffer for the next step.
 * Waiting is replaced by moving the overridden clock forward from NOW. Peers share some state,
 * such as request times, relayed items and the daily address round, so several tests use two of
 * them.
 */
#include "net/peertestenv.h"

#include "common/lockedread.h"
#include "common/recordingwallet.h"
#include "chain/status.h"
#include "chain/walletregistry.h"
#include "util/time.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {

// The tests move on from here by fixed steps, such as 121 seconds to get past a two-minute wait.
constexpr int64_t NOW = 1700000000;

// A transaction hash whose announcement goes out at once (or waits) by its salted hash alone.
uint256 TxHashThatWaits(bool fWaits)
{
    // Tries 1, 2, 3 and so on, without an upper bound, until a hash falls on the wanted side.
    for (uint64_t n = 1;; n++) {
        if (TransactionWaitsForTrickle(uint256(n)) == fWaits) return uint256(n);
    }
}

// Reads just the entry count at the front of each matching message, so {1000, 1000, 500} stands
// for three messages. Messages with other commands are skipped.
std::vector<size_t> EntryCounts(const std::vector<CWireMessage>& v, const std::string& strCommand)
{
    std::vector<size_t> vCounts;
    for (const CWireMessage& msg : v) {
        if (msg.strCommand != strCommand) continue;
        CDataStream ss = msg.Stream();
        vCounts.push_back(ReadCompactSize(ss));
    }
    return vCounts;
}

} // namespace

class SendPassTest : public PeerTest
{
protected:
    void SetUp() override
    {
        PeerTest::SetUp();
        // Set after the base set-up, so each test starts at NOW whatever time that left behind.
        SetTimeOverride(NOW);
    }
};

TEST_F(SendPassTest, NothingGoesOutBeforeTheVersion)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), true);
    pnode->QueueInventory(CInv(INV_TYPE_BLOCK, uint256(1)));
    pnode->QueueAddress(PeerAddress("203.0.113.1", 33112));
    // Together with the trickle pass below, this makes a ping, an address and a block all due, so
    // only the missing version can hold them back.
    pnode->nLastSend = NOW - 5000;
    SendPass(pnode, true);
    EXPECT_TRUE(TakeSent(pnode).empty());
    // The announcement is kept for later, not dropped.
    EXPECT_EQ(UNDER_LOCK(pnode->cs_inventory, pnode->vInvQueued.size()), 1u);
}

TEST_F(SendPassTest, AnIdlePeerGetsAPingOnlyWithAnEmptyBuffer)
{
    // The two versions lie on either side of the change in the ping: 60001 gets eight zero bytes
    // as payload, 60000 gets none.
    CPeerNode* pnew = AddConnectedPeer("198.51.100.1", 60001);
    CPeerNode* pold = AddConnectedPeer("198.51.100.2", 60000);
    for (CPeerNode* p : {pnew, pold})
        p->nLastSend = NOW - 1801;
    SendPass(pnew, false);
    SendPass(pold, false);
    std::vector<CWireMessage> v = TakeSent(pnew);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"ping"});
    EXPECT_EQ(v[0].vchPayload, std::vector<unsigned char>(8, 0));
    v = TakeSent(pold);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"ping"});
    EXPECT_TRUE(v[0].vchPayload.empty());

    // This message is still in the buffer during the next pass, so no ping may be added behind it.
    pnew->SendMessage("verack");
    SendPass(pnew, false);
    EXPECT_EQ(Commands(TakeSent(pnew)), std::vector<std::string>{"verack"});
    // Exactly 1800 seconds is not yet idle. The 1801 used above is the first value that brings a
    // ping.
    pnew->nLastSend = NOW - 1800;
    SendPass(pnew, false);
    EXPECT_TRUE(TakeSent(pnew).empty());
}

TEST_F(SendPassTest, AddressesGoOutOnlyInTricklePassesInBatchesOfAThousand)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    CPeerAddress addrKnown = PeerAddress("198.18.0.1", 33112);
    pnode->AddKnownAddress(addrKnown);
    for (int i = 0; i < 2500; i++) {
        const std::string str = "198.19." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        pnode->QueueAddress(PeerAddress(str.c_str(), 33112));
    }
    // Queued before the peer learnt of it: the pass filters again.
    {
        LOCK(pnode->cs_addrQueue);
        pnode->vAddrQueued.push_back(addrKnown);
    }
    SendPass(pnode, false);
    EXPECT_TRUE(TakeSent(pnode).empty());
    // The 2500 addresses plus the known one that was pushed in directly. A pass without trickle
    // leaves them all in place.
    EXPECT_EQ(UNDER_LOCK(pnode->cs_addrQueue, pnode->vAddrQueued.size()), 2501u);
    SendPass(pnode, true);
    // The known address is filtered out, which leaves 2500 in batches of at most a thousand.
    EXPECT_EQ(EntryCounts(TakeSent(pnode), "addr"), (std::vector<size_t>{1000, 1000, 500}));
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_addrQueue, pnode->vAddrQueued.empty()));
}

TEST_F(SendPassTest, BlocksAreAnnouncedAtOnceTransactionsMostlyByTrickle)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    const CInv invBlock(INV_TYPE_BLOCK, uint256(7));
    const CInv invWaits(INV_TYPE_TX, TxHashThatWaits(true));
    const CInv invGoes(INV_TYPE_TX, TxHashThatWaits(false));
    const CInv invKnown(INV_TYPE_TX, uint256(999999));
    pnode->AddKnownInventory(invKnown);
    for (const CInv& inv : {invBlock, invWaits, invGoes})
        pnode->QueueInventory(inv);
    {
        // Pushed into the queue directly, so that the pass itself has to notice that the peer
        // knows this item.
        LOCK(pnode->cs_inventory);
        pnode->vInvQueued.push_back(invKnown);
    }

    SendPass(pnode, false);
    std::vector<CWireMessage> v = TakeSent(pnode);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"inv"});
    std::vector<CInv> vInv;
    CDataStream ss = v[0].Stream();
    ss >> vInv;
    ASSERT_EQ(vInv.size(), 2u);
    EXPECT_EQ(vInv[0].hashItem, invBlock.hashItem);
    // The waiting transaction was queued between these two, so the others keep their order when it
    // is passed over.
    EXPECT_EQ(vInv[1].hashItem, invGoes.hashItem);
    const std::vector<CInv> vQueued = UNDER_LOCK(pnode->cs_inventory, pnode->vInvQueued);
    // Only the waiting one is left. The known item was neither sent nor kept.
    ASSERT_EQ(vQueued.size(), 1u);
    EXPECT_EQ(vQueued[0].hashItem, invWaits.hashItem);

    SendPass(pnode, true);
    EXPECT_EQ(EntryCounts(TakeSent(pnode), "inv"), std::vector<size_t>{1});
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_inventory, pnode->vInvQueued.empty()));
}

TEST_F(SendPassTest, ThisNodesOwnTransactionsAlwaysWaitForATricklePass)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    chaintest::CRecordingWallet wallet;
    // By its hash alone this transaction would go out at once, so only the wallet's claim to it
    // can make it wait.
    const uint256 hashGoes = TxHashThatWaits(false);
    wallet.mapFromMe[hashGoes] = true;
    RegisterWallet(&wallet);
    pnode->QueueInventory(CInv(INV_TYPE_TX, hashGoes));
    SendPass(pnode, false);
    EXPECT_TRUE(TakeSent(pnode).empty());
    EXPECT_GE(wallet.nResendCalls, 1) << "every pass gives the wallets their rebroadcast";
    SendPass(pnode, true);
    EXPECT_EQ(Commands(TakeSent(pnode)), std::vector<std::string>{"inv"});
    // The registry was given the address of a local object, so the wallet has to be taken out
    // before it goes out of scope.
    UnregisterWallet(&wallet);
}

TEST_F(SendPassTest, AnItemIsRequestedOnceAndNotAgainAfterItArrived)
{
    CPeerNode* pa = AddConnectedPeer("198.51.100.1");
    CPeerNode* pb = AddConnectedPeer("198.51.100.2");
    // A block the node does not have yet, otherwise there would be no reason to ask for it.
    const CInv inv(INV_TYPE_BLOCK, vMain[1].block.GetHash());
    pa->RequestItem(inv);
    pb->RequestItem(inv);
    SendPass(pa, false);
    SendPass(pb, false);
    EXPECT_EQ(Commands(TakeSent(pa)), std::vector<std::string>{"getdata"});
    // The request time is shared between peers: pa was asked first, so pb's turn is put off and
    // its entry stays in the map.
    EXPECT_TRUE(TakeSent(pb).empty()) << "two minutes later at the earliest";
    EXPECT_EQ(pb->mapInvRequestTimes.size(), 1u);
    ASSERT_TRUE(Process(vMain[1].block));
    // One second past the two minutes, so the request to pb is due. Because the block has arrived
    // by now, the entry is dropped without a getdata.
    SetTimeOverride(NOW + 121);
    SendPass(pb, false);
    // The new tip is announced, but nothing is asked for.
    EXPECT_EQ(Commands(TakeSent(pb)), std::vector<std::string>{"inv"});
    EXPECT_TRUE(pb->mapInvRequestTimes.empty());
}

TEST_F(SendPassTest, AnItemAnnouncedAgainAfterItsRequestIsScheduledAgain)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    const CInv inv(INV_TYPE_BLOCK, vMain[1].block.GetHash());
    pnode->RequestItem(inv);
    // Repeated before a pass has run, this must still lead to a single getdata.
    pnode->RequestItem(inv);
    SendPass(pnode, false);
    EXPECT_EQ(Commands(TakeSent(pnode)), std::vector<std::string>{"getdata"});
    // Sending the request has to clear the item here, so that a later announcement is scheduled
    // again and not taken for a repeat.
    EXPECT_TRUE(pnode->setInvScheduled.empty());
    // The peer did not answer; it announces the item again and is asked again two minutes after.
    pnode->RequestItem(inv);
    ASSERT_EQ(pnode->mapInvRequestTimes.size(), 1u);
    SendPass(pnode, false);
    EXPECT_TRUE(TakeSent(pnode).empty());
    SetTimeOverride(NOW + 121);
    SendPass(pnode, false);
    EXPECT_EQ(Commands(TakeSent(pnode)), std::vector<std::string>{"getdata"});
}

TEST_F(SendPassTest, TheRelayMapKeepsTheFirstBytesForFifteenMinutes)
{
    CPeerNode* pa = AddConnectedPeer("198.51.100.1");
    CPeerNode* pb = AddConnectedPeer("198.51.100.2");
    const CInv inv(INV_TYPE_TX, TxHashThatWaits(false));
    // Marked as known before the relay, so pb must not get it queued at all.
    pb->AddKnownInventory(inv);
    CDataStream first(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER), second(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    first << std::string("first");
    second << std::string("second");
    RelayInventoryMessage(inv, first);
    RelayInventoryMessage(inv, second);
    // Both relays queue an announcement, although only the first one's bytes are kept for
    // answering.
    EXPECT_EQ(UNDER_LOCK(pa->cs_inventory, pa->vInvQueued.size()), 2u);
    EXPECT_TRUE(UNDER_LOCK(pb->cs_inventory, pb->vInvQueued.empty())) << "a peer that knows the item is not told";

    // Plays a peer asking for the item and returns what the node sends back. It is used once while
    // the item is kept and once after it has expired.
    const auto getdata = [&](CPeerNode* p) {
        Deliver(p, "getdata", Payload(60003, std::vector<CInv>{inv}));
        HandleReceived(p);
        return TakeSent(p);
    };
    std::vector<CWireMessage> v = getdata(pa);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"tx"});
    EXPECT_EQ(v[0].vchPayload, std::vector<unsigned char>(first.begin(), first.end()));

    // Expiry is lazy: it happens on the next relay after the time has passed.
    SetTimeOverride(NOW + 901);
    // Relays a different item on purpose: it triggers the clean-up without storing the first one
    // again. 901 seconds is just past the fifteen minutes.
    RelayInventoryMessage(CInv(INV_TYPE_TX, TxHashThatWaits(true)), first);
    EXPECT_TRUE(getdata(pa).empty());
}

TEST_F(SendPassTest, OnceADayEveryPeerIsOfferedTheOwnAddressAgain)
{
    // Gets the node past its initial sync. The asserts below make sure of that before the daily
    // round is tried.
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    SetTimeOverride(NOW + 100);
    ASSERT_FALSE(IsInitialSync());
    SetTimeOverride(NOW + 200);
    ASSERT_FALSE(IsInitialSync());
    ASSERT_TRUE(AddLocal(CService(IPv4("203.0.113.10"), 32112), LOCAL_SCORE_MANUAL));
    CPeerNode* pa = AddConnectedPeer("198.51.100.1");
    CPeerNode* pb = AddConnectedPeer("198.51.100.2");
    const CPeerAddress addrSeen = PeerAddress("198.18.0.1", 1);
    for (CPeerNode* p : {pa, pb}) {
        {
            LOCK(p->cs_addrQueue);
            // Empties whatever connecting may have queued, so the entries counted below come from
            // the pass.
            p->vAddrQueued.clear();
        }
        p->AddKnownAddress(addrSeen);
    }
    // One pass for pa serves both peers: pb gets the own address queued as well.
    SendPass(pa, false);
    // The first rebroadcast after start clears nothing.
    for (CPeerNode* p : {pa, pb}) {
        LOCK(p->cs_addrQueue);
        ASSERT_EQ(p->vAddrQueued.size(), 1u);
        EXPECT_EQ(p->vAddrQueued[0].ToText(), "203.0.113.10:32112");
        EXPECT_TRUE(p->setAddrSeen.contains(addrSeen));
        p->vAddrQueued.clear();
    }
    // Counted from the first round at NOW + 200. Exactly 86400 seconds later is still too early,
    // and one second more starts the next round.
    SetTimeOverride(NOW + 200 + 86400);
    SendPass(pa, false);
    EXPECT_TRUE(UNDER_LOCK(pa->cs_addrQueue, pa->vAddrQueued.empty())) << "not yet a whole day";
    SetTimeOverride(NOW + 200 + 86401);
    SendPass(pa, false);
    for (CPeerNode* p : {pa, pb}) {
        LOCK(p->cs_addrQueue);
        // This round forgets which addresses each peer has seen, so the own address can be offered
        // to it again.
        EXPECT_FALSE(p->setAddrSeen.contains(addrSeen));
        EXPECT_EQ(p->vAddrQueued.size(), 1u);
    }
}
