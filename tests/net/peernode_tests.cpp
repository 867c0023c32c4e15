/*
 * Checks how a peer object frames and queues outgoing messages, schedules item requests, scores
 * misbehaviour, gives up its socket and reports its state. Most peers here have no socket, so what
 * they send stays in vSend until TakeSent or TakeSendBytes empties it, and TakeSent also verifies
 * the framing. Request times and bans follow the clock, so those tests set a time override before
 * they act. Values put into mapArgValues take effect only through SetNetOptions(ReadNetOptions()).
 * Several tests end by asking whether another thread can take cs_vSend, because a lock left behind
 * would not show in the thread that holds it.
 */
#include "common/chainread.h"
#include "common/lockedread.h"
#include "net/peertestenv.h"

#include "chain/chainstate.h"
#include "common/logcapture.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;

namespace {

// A value whose serialization fails halfway.
struct CThrowsHalfway
{
    template <typename Stream> void Serialize(Stream& s, int, int) const
    {
        // These bytes reach the stream before the throw, so the send buffer really has a partial
        // value to roll back.
        s.write("abc", 3);
        throw std::runtime_error("serialization failed");
    }
};

// Tries the mutex from a new thread because it is recursive: the calling thread could take it
// again even while still holding it. The adopted lock releases it when the thread's function ends,
// and join makes the write to fTaken visible before it is read.
bool OtherThreadCanTake(CRecursiveMutex& cs)
{
    bool fTaken = false;
    std::thread([&] {
        if (!TRY_LOCK(cs)) return;
        ADOPT_LOCK(cs, lock);
        fTaken = true;
    }).join();
    return fTaken;
}

} // namespace

using PeerNodeTest = PeerTest;

TEST_F(PeerNodeTest, OutboundPeerQueuesOneVersionInboundNothingAndTheTextDefaultsToIpPort)
{
    CPeerNode* pin = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    EXPECT_EQ(pin->strAddrText, "203.0.113.5:4000");
    EXPECT_TRUE(TakeSent(pin).empty());

    // Built directly and not through AddPeer, so this peer is never in vNodes; constructing it as
    // outbound is enough to queue the version message.
    CPeerNode named(INVALID_SOCKET, PeerAddress("203.0.113.6", 33112), "seed.example", false);
    EXPECT_EQ(named.strAddrText, "seed.example");
    std::vector<CWireMessage> v = TakeSent(&named);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"version"});

    // The payload as the peer reads it: addresses without time, nonce, sub-version, height.
    CDataStream ss = v[0].Stream(INITIAL_PROTOCOL_VERSION);
    int nVersion;
    uint64_t nServices, nNonce;
    int64_t nTime;
    CPeerAddress addrYou, addrMe;
    std::string strSubVer;
    int nHeight;
    ss >> nVersion >> nServices >> nTime >> addrYou >> addrMe >> nNonce >> strSubVer >> nHeight;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(nVersion, 60003);
    EXPECT_EQ(nServices, 1u);
    // Comparing the CService parts leaves services and time out, which the two sides need not
    // share.
    EXPECT_EQ(static_cast<const CService&>(addrYou), static_cast<const CService&>(named.addrPeer));
    EXPECT_EQ(nNonce, NetState().nVersionNonce.load());
    EXPECT_EQ(strSubVer, "/Wendrel:0.7.1/");
    EXPECT_EQ(nHeight, UNDER_CS_MAIN(ChainState().nBestHeight));
    // The two 26s are addresses without time: 8 bytes of services, 16 of IP and 2 of port. The 1
    // is the length byte in front of the 15-character sub-version, so the whole payload is 100
    // bytes.
    EXPECT_EQ(v[0].vchPayload.size(), 4u + 8 + 8 + 26 + 26 + 8 + 1 + strSubVer.size() + 4);
}

TEST_F(PeerNodeTest, AnEmptyMessageHasSizeZeroAndTheChecksumOfNothing)
{
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    pnode->SendMessage("verack");
    // Compared as raw bytes and not through SplitMessages, which pins the header layout itself: 4
    // bytes of magic, 12 of padded command, 4 of size and 4 of checksum make 24, with no payload
    // after them.
    const std::vector<unsigned char> vchExpected = {0xfc, 0xc1, 0xb7, 0xdc, 'v', 'e', 'r', 'a', 'c', 'k', 0, 0,
                                                    0,    0,    0,    0,    0,   0,   0,   0,   0x5d, 0xf6, 0xe0, 0xe2};
    EXPECT_EQ(TakeSendBytes(pnode), vchExpected);
}

TEST_F(PeerNodeTest, AnUnfinishedMessageIsCancelledByTheNextStartAndLocksBalance)
{
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    fDebugMode = true;
    // The second start releases the first one's take of cs_vSend as it cancels that message, which
    // StartMessage's annotation (a take, always) cannot say: the analysis is off for this sequence.
    const std::string strLog = CaptureDebugLog([&]() NO_THREAD_SAFETY_ANALYSIS {
        pnode->StartMessage("inv");
        // Writing to vSend directly relies on StartMessage having left cs_vSend held;
        // FinishMessage is what lets it go.
        pnode->vSend << uint64_t(1);
        pnode->StartMessage("ping");
        pnode->vSend << uint64_t(7);
        pnode->FinishMessage();
    });
    EXPECT_NE(strLog.find("sending: inv (aborted)\n"), std::string::npos);
    EXPECT_NE(strLog.find("sending: ping (8 bytes)\n"), std::string::npos);
    // There were two starts and one finish. Had the cancelled "inv" kept its take, this thread
    // would still hold the mutex once, and only a different thread can notice that.
    EXPECT_TRUE(OtherThreadCanTake(pnode->cs_vSend));
    std::vector<CWireMessage> v = TakeSent(pnode);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"ping"});
    // Eight bytes holding 7: nothing of the cancelled message's value 1 leaks into the next
    // payload.
    EXPECT_EQ(v[0].vchPayload, Payload(PROTOCOL_VERSION_NUMBER, uint64_t(7)));
}

TEST_F(PeerNodeTest, AValueThatThrowsLeavesTheBufferAsItWasAndTheLockFree)
{
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    // Puts a complete 24-byte message in the buffer first, so the rollback has to return to that
    // size; one that simply cleared the buffer would fail the size check.
    pnode->SendMessage("verack");
    const size_t nBefore = UNDER_LOCK(pnode->cs_vSend, pnode->vSend.size());
    // By the time of the throw, the number's 8 bytes and 3 more have been written behind the
    // queued message.
    EXPECT_THROW(pnode->SendMessage("inv", uint64_t(1), CThrowsHalfway()), std::runtime_error);
    EXPECT_EQ(UNDER_LOCK(pnode->cs_vSend, pnode->vSend.size()), nBefore);
    // -1 means no message is begun, so the next StartMessage has nothing to cancel.
    EXPECT_EQ(UNDER_LOCK(pnode->cs_vSend, pnode->nHeaderStart), -1);
    EXPECT_TRUE(OtherThreadCanTake(pnode->cs_vSend));
}

TEST_F(PeerNodeTest, TheSendDropTestDropsEveryMessageAtOneOrZero)
{
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    for (const char* pszValue : {"1", "0"}) {
        // Both values must drop everything: two sends give two log lines for 1 and again for 0.
        mapArgValues["-dropmessagestest"] = pszValue;
        SetNetOptions(ReadNetOptions());
        const std::string strLog = CaptureDebugLog([&] {
            pnode->SendMessage("verack");
            pnode->SendMessage("ping", uint64_t(1));
        });
        EXPECT_EQ(CountOccurrences(strLog, "dropmessages DROPPING SEND MESSAGE\n"), 2u) << pszValue;
        // A dropped message has to be undone like a cancelled one, leaving neither bytes in the
        // buffer nor a take of the lock.
        EXPECT_TRUE(UNDER_LOCK(pnode->cs_vSend, pnode->vSend.empty()));
        EXPECT_TRUE(OtherThreadCanTake(pnode->cs_vSend));
    }
}

TEST_F(PeerNodeTest, RequestTimesAreSpacedTwoMinutesPerItemAndStrictlyIncreasing)
{
    SetTimeOverride(1700000000);
    CPeerNode* pa = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    CPeerNode* pb = AddPeer(PeerAddress("203.0.113.6", 4000), true);
    const CInv inv1(INV_TYPE_TX, uint256(1)), inv2(INV_TYPE_TX, uint256(2));
    pa->RequestItem(inv1);
    pa->RequestItem(inv2);
    pb->RequestItem(inv1);
    // The schedule counts in microseconds. A first request is placed one second before the clock,
    // so it is already due: 1699999999 seconds become 1699999999000000.
    const int64_t nSecondAgo = (1700000000 - 1) * int64_t(1000000);
    ASSERT_EQ(pa->mapInvRequestTimes.size(), 2u);
    auto it = pa->mapInvRequestTimes.begin();
    const int64_t nFirst = it->first;
    EXPECT_GE(nFirst, nSecondAgo);
    // The window leaves room for the small steps that keep request times distinct, so the test
    // does not rely on the exact microsecond.
    EXPECT_LT(nFirst, nSecondAgo + 1000);
    EXPECT_EQ(it->second.hashItem, uint256(1));
    ++it;
    // The clock has not moved between the two requests, so the second would get the same time; it
    // is moved on by one microsecond instead, which keeps the order of asking.
    EXPECT_EQ(it->first, nFirst + 1);
    EXPECT_EQ(it->second.hashItem, uint256(2));
    // The same item from another peer: two minutes after its first request.
    ASSERT_EQ(pb->mapInvRequestTimes.size(), 1u);
    EXPECT_EQ(pb->mapInvRequestTimes.begin()->first, nFirst + 120000000);
    // The ask time is kept per item in NetState and not per peer, which is how the request of pb
    // comes to be spaced from that of pa.
    EXPECT_EQ(NetState().mapInvAskTime.Get(inv1), nFirst + 120000000);
}

TEST_F(PeerNodeTest, APeersScheduleHoldsEachItemOnceAndIsBounded)
{
    SetTimeOverride(1700000000);
    CPeerNode* pa = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    CPeerNode* pb = AddPeer(PeerAddress("203.0.113.6", 4000), true);
    const CInv inv(INV_TYPE_TX, uint256(1));
    // One peer announcing an item again and again: one request, and the item's time is not
    // pushed ahead, so another peer's announcement is still due two minutes later.
    for (int i = 0; i < 1000; i++)
        pa->RequestItem(inv);
    ASSERT_EQ(pa->mapInvRequestTimes.size(), 1u);
    const int64_t nFirst = pa->mapInvRequestTimes.begin()->first;
    // If each repeat had moved the time on by two minutes, 999 repeats would have put it 119880
    // seconds, or over 33 hours, ahead.
    EXPECT_EQ(NetState().mapInvAskTime.Get(inv), nFirst);
    pb->RequestItem(inv);
    EXPECT_EQ(pb->mapInvRequestTimes.begin()->first, nFirst + 120000000);

    // Ever new items: the schedule stops growing at its bound.
    for (size_t i = 0; i < MAX_SCHEDULED_REQUESTS + 10; i++)
        pb->RequestItem(CInv(INV_TYPE_BLOCK, uint256(i + 2)));
    // One entry was there before the loop and MAX_SCHEDULED_REQUESTS + 10 distinct items were
    // offered after it, so 11 were turned away.
    EXPECT_EQ(pb->mapInvRequestTimes.size(), MAX_SCHEDULED_REQUESTS);
    // The set mirrors the map to spot repeats. If the two sizes drifted apart, an item could be
    // blocked without being scheduled, or be scheduled twice.
    EXPECT_EQ(pb->setInvScheduled.size(), MAX_SCHEDULED_REQUESTS);
    EXPECT_LE(NetState().mapInvAskTime.Size(), MAX_INV_ASK_TIMES);
}

TEST_F(PeerNodeTest, ScoresReachingTheThresholdBanTheAddressAndDisconnect)
{
    const int64_t nNow = 1700000000;
    SetTimeOverride(nNow);
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.7", 4000), true);
    {
        LOCK(ChainState().cs_main);
        // 99 is one short of the threshold of 100, so the score is kept but nothing else happens
        // yet; the single point added below tips it.
        EXPECT_FALSE(pnode->RecordMisbehavior(99));
        EXPECT_FALSE(pnode->fDisconnectRequested);
        EXPECT_FALSE(IsAddressBanned(pnode->addrPeer));
        std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(pnode->RecordMisbehavior(1)); });
        EXPECT_NE(strLog.find("Disconnected 203.0.113.7:4000 for misbehavior (score=100)\n"), std::string::npos);
    }
    EXPECT_TRUE(pnode->fDisconnectRequested);
    // The ban covers the address on any port, until exactly the end time.
    const CNetAddr addr = IPv4("203.0.113.7");
    EXPECT_EQ(GetBanEndTime(addr), nNow + 86400);
    SetTimeOverride(nNow + 86399);
    // Port 1 instead of the peer's 4000, so a match has to ignore the port.
    EXPECT_TRUE(IsAddressBanned(CService(addr, 1)));
    SetTimeOverride(nNow + 86400);
    // The end time itself is no longer banned: at 86399 seconds the address is refused, at 86400
    // it is free.
    EXPECT_FALSE(IsAddressBanned(addr));

    // A shorter second ban leaves the later end in place.
    SetTimeOverride(nNow + 10);
    // With the clock back inside the first ban, an end at nNow + 100 would shorten it; the later
    // of the two ends wins.
    BanAddress(addr, nNow + 100);
    EXPECT_EQ(GetBanEndTime(addr), nNow + 86400);
}

TEST_F(PeerNodeTest, BanThresholdAndTimeComeFromTheOptions)
{
    SetTimeOverride(1700000000);
    mapArgValues["-banscore"] = "0";
    mapArgValues["-bantime"] = "60";
    SetNetOptions(ReadNetOptions());
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.9", 4000), true);
    LOCK(ChainState().cs_main);
    // With a threshold of 0, even a score of 0 reaches it, so the first report bans.
    EXPECT_TRUE(pnode->RecordMisbehavior(0));
    EXPECT_EQ(GetBanEndTime(pnode->addrPeer), 1700000000 + 60);
}

TEST_F(PeerNodeTest, ALocalPeerIsOnlyWarnedAbout)
{
    CPeerNode* pnode = AddPeer(PeerAddress("127.0.0.1", 4000), true);
    LOCK(ChainState().cs_main);
    std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(pnode->RecordMisbehavior(1000)); });
    EXPECT_NE(strLog.find("Warning: local node 127.0.0.1:4000 misbehaving\n"), std::string::npos);
    // The warning replaces the scoring: 1000 points, ten times the default threshold, are not even
    // added.
    EXPECT_EQ(pnode->nBanScore, 0);
    EXPECT_FALSE(pnode->fDisconnectRequested);
    EXPECT_FALSE(IsAddressBanned(pnode->addrPeer));
}

TEST_F(PeerNodeTest, ADisconnectFromAnyThreadLeavesTheDescriptorToTheSocketThread)
{
    int fds[2];
    // A connected pair gives the peer a real descriptor and lets the test watch from the other end
    // what the remote side would see.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CPeerNode* pnode = new CPeerNode(fds[0], PeerAddress("203.0.113.7", 4000), "", true);
    // AddPeer makes peers without a socket, so this one is built by hand; vPeers takes ownership
    // and TearDown deletes it.
    vPeers.emplace_back(pnode);
    AppendReceived(pnode, {1, 2, 3});
    std::string strLog;
    std::thread([&] { strLog = CaptureDebugLog([&] { pnode->CloseAndDisconnect(); }); }).join();
    EXPECT_NE(strLog.find("disconnecting node 203.0.113.7:4000\n"), std::string::npos);
    EXPECT_TRUE(pnode->fDisconnectRequested);
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_vRecv, pnode->vRecv.empty()));
    // Still open, but shut down: the other end sees the end of the stream.
    EXPECT_EQ(pnode->hPeerSocket, fds[0]);
    char ch;
    // Zero is end of stream. As fds[0] is still open, it can only come from a shutdown; without
    // one this read would block.
    EXPECT_EQ(read(fds[1], &ch, 1), 0);
    // A second request logs nothing more.
    EXPECT_EQ(CaptureDebugLog([&] { pnode->CloseAndDisconnect(); }), "");
    pnode->CloseSocket();
    EXPECT_EQ(pnode->hPeerSocket, INVALID_SOCKET);
    close(fds[1]);
}

TEST_F(PeerNodeTest, StatsOfAPeerBeforeItsVersion)
{
    CPeerNode* pnode = AddPeer(PeerAddress("203.0.113.5", 4000), true);
    CPeerNodeStats stats;
    pnode->FillStats(stats);
    EXPECT_EQ(stats.nVersion, 0);
    EXPECT_EQ(stats.strSubVer, "");
    // -1 marks a height not yet told, since 0 is a height a peer can really have.
    EXPECT_EQ(stats.nStartingHeight, -1);
    EXPECT_TRUE(stats.fInbound);
    EXPECT_EQ(stats.strAddrText, "203.0.113.5:4000");
}

TEST_F(PeerNodeTest, TheVersionHidesAnUnroutablePeerAddressAndAProxy)
{
    // Builds a throwaway outbound peer for the address and decodes the version message its
    // constructor queued, reading just as far as the receiver's address. at(0) throws if nothing
    // was queued, where an index would be undefined.
    const auto sentPeerAddress = [](const CPeerAddress& addr) {
        CPeerNode node(INVALID_SOCKET, addr, "", false);
        std::vector<CWireMessage> v = TakeSent(&node);
        CDataStream ss = v.at(0).Stream(INITIAL_PROTOCOL_VERSION);
        int nVersion;
        uint64_t nServices;
        int64_t nTime;
        CPeerAddress addrYou;
        ss >> nVersion >> nServices >> nTime >> addrYou;
        return addrYou;
    };
    EXPECT_EQ(sentPeerAddress(PeerAddress("203.0.113.5", 4000)).ToText(), "203.0.113.5:4000");
    const CPeerAddress addrHidden = sentPeerAddress(PeerAddress("10.0.0.5", 4000));
    EXPECT_EQ(addrHidden.ToText(), "0.0.0.0:0");
    EXPECT_EQ(addrHidden.nServices, 1u);
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, CService(IPv4("203.0.113.9"), 9050), 5));
    // The peer shares the proxy's IP but not its port, 4000 against 9050, and is hidden all the
    // same.
    EXPECT_EQ(sentPeerAddress(PeerAddress("203.0.113.9", 4000)).ToText(), "0.0.0.0:0");
    SetNetworkProxy(NET_IPV4, CService(), 0);
}
