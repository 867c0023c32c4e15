/*
 * Feeds messages to the peer message handler and checks what it queues to send, what it logs and
 * how the peer's fields change. A test adds a peer, passes messages in through Receive and takes
 * the output with TakeSent or TakeSendBytes, which empty the send buffer, so each look shows only
 * what came since the last. AddPeer leaves the handshake to the test, while AddConnectedPeer gives
 * a peer that is ready for other messages. Time, options, main wallet and NetState are shared
 * beyond the single peer, so the order in which a test changes them matters.
 */
#include "net/peertestenv.h"

#include "common/lockedread.h"
#include "common/logcapture.h"
#include "common/recordingwallet.h"
#include "chain/merkletx.h"
#include "chain/walletregistry.h"
#include "net/netstate.h"
#include "script/script.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

using namespace nettest;

namespace {

const std::vector<unsigned char> VERACK_BYTES = {0xfc, 0xc1, 0xb7, 0xdc, 'v', 'e', 'r', 'a', 'c', 'k', 0, 0,
                                                 0,    0,    0,    0,    0,   0,   0,   0,   0x5d, 0xf6, 0xe0, 0xe2};

} // namespace

class HandshakeTest : public PeerTest
{
protected:
    // Receives the message and handles it; the framing log.
    std::string Receive(CPeerNode* pnode, const std::string& strCommand, const std::vector<unsigned char>& vch = {})
    {
        // Delivery happens outside the capture, so the returned log holds only what handling the
        // message writes.
        Deliver(pnode, strCommand, vch);
        return CaptureDebugLog([&] { HandleReceived(pnode); });
    }

    std::vector<unsigned char> Version(CPeerNode* pnode, int nVersion, uint64_t nNonce = 77)
    {
        return VersionPayload(nVersion, PeerAddress("203.0.113.1", 33112), pnode->addrPeer, nNonce, 5);
    }
};

TEST_F(HandshakeTest, OutboundOrderVersionThenVerackGetaddrAndGetblocks)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), false);
    EXPECT_EQ(Commands(TakeSent(pnode)), std::vector<std::string>{"version"});
    Receive(pnode, "version", Version(pnode, 60003));
    // The bytes are taken once and used twice, for the raw comparison and for the split, because
    // taking them empties the buffer.
    const std::vector<unsigned char> vch = TakeSendBytes(pnode);
    ASSERT_GE(vch.size(), 24u);
    // A message without payload consists of its 24-byte header alone, so this compares the
    // complete verack.
    EXPECT_EQ(std::vector<unsigned char>(vch.begin(), vch.begin() + 24), VERACK_BYTES);
    EXPECT_EQ(Commands(SplitMessages(vch)), (std::vector<std::string>{"verack", "getaddr", "getblocks"}));
    EXPECT_TRUE(pnode->fAskedForAddrs);
    EXPECT_TRUE(pnode->fVersionDone);
    // The two directions switch at different moments: the peer's version raises the send stream at
    // once, while the receive stream keeps the initial version until the peer's verack arrives.
    EXPECT_EQ(UNDER_LOCK(pnode->cs_vSend, pnode->vSend.GetVersion()), 60003);
    EXPECT_EQ(UNDER_LOCK(pnode->cs_vRecv, pnode->vRecv.GetVersion()), INITIAL_PROTOCOL_VERSION);
    Receive(pnode, "verack");
    EXPECT_EQ(UNDER_LOCK(pnode->cs_vRecv, pnode->vRecv.GetVersion()), 60003);
    EXPECT_EQ(pnode->nStartingHeight, 5);
    EXPECT_EQ(pnode->GetSubVersion(), "/test:1.0/");
}

TEST_F(HandshakeTest, InboundAnswersWithItsOwnVersionFirst)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), true);
    const std::string strLog = Receive(pnode, "version", Version(pnode, 60003));
    std::vector<CWireMessage> v = TakeSent(pnode);
    // Unlike the outbound case there is no "getaddr": an inbound peer is not asked for addresses.
    EXPECT_EQ(Commands(v), (std::vector<std::string>{"version", "verack", "getblocks"}));
    EXPECT_NE(strLog.find("receive version message: version 60003, blocks=5, us=203.0.113.1:33112, "
                          "them=198.51.100.1:33112, peer=198.51.100.1:33112\n"),
              std::string::npos);
    // A second peer to complete its handshake is not asked for blocks.
    CPeerNode* psecond = AddPeer(PeerAddress("198.51.100.2", 33112), true);
    Receive(psecond, "version", Version(psecond, 60003));
    EXPECT_EQ(Commands(TakeSent(psecond)), (std::vector<std::string>{"version", "verack"}));
}

TEST_F(HandshakeTest, EverythingBeforeVersionIsRefusedWithOnePoint)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), true);
    const std::string strLog = Receive(pnode, "verack");
    EXPECT_NE(strLog.find("ProcessMessage(verack, 0 bytes) FAILED\n"), std::string::npos);
    EXPECT_EQ(pnode->nBanScore, 1);
    EXPECT_EQ(pnode->nVersion, 0);
    // The first version is still accepted after the refused verack and costs nothing; the second
    // one adds a point, so the score goes from 1 to 2.
    Receive(pnode, "version", Version(pnode, 60003));
    Receive(pnode, "version", Version(pnode, 60003));
    EXPECT_EQ(pnode->nBanScore, 2) << "a second version";
}

TEST_F(HandshakeTest, VersionFieldsAndLimits)
{
    struct Case
    {
        int nVersion;
        bool fAccepted;
        int nStoredVersion;
    };
    // 208 and 209 lie on the two sides of the lowest accepted version. 10300 is the one value that
    // is not stored as sent: it becomes 300.
    const Case cases[] = {{208, false, 0}, {209, true, 209}, {10300, true, 300}, {60003, true, 60003}};
    int nPeer = 1;
    for (const Case& c : cases) {
        const std::string strAddr = "198.51.100." + std::to_string(nPeer++);
        // Each case needs a peer of its own, since a second version on the same peer is refused.
        CPeerNode* pnode = AddPeer(PeerAddress(strAddr.c_str(), 33112), true);
        const std::string strLog = Receive(pnode, "version", Version(pnode, c.nVersion));
        EXPECT_EQ(pnode->nVersion, c.nStoredVersion) << c.nVersion;
        EXPECT_EQ(pnode->fDisconnectRequested.load(), !c.fAccepted) << c.nVersion;
        // The send stream uses the lower of the peer's version and 60003, which for these cases is
        // the stored version: 209, 300 and 60003.
        if (c.fAccepted)
            EXPECT_EQ(UNDER_LOCK(pnode->cs_vSend, pnode->vSend.GetVersion()),
                      std::min(c.nStoredVersion, 60003));
        else
            EXPECT_NE(strLog.find("partner " + strAddr + ":33112 using obsolete version 208; disconnecting\n"),
                      std::string::npos);
    }
}

TEST_F(HandshakeTest, AVersionWithoutItsOptionalFieldsIsAccepted)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), true);
    // The payload stops after version, services, time and the receiver's address. The peer then
    // keeps an empty sub-version and a height of -1, and the handshake still goes through.
    Receive(pnode, "version",
            Payload(INITIAL_PROTOCOL_VERSION, int(60003), uint64_t(1), int64_t(GetUnixTime()),
                    PeerAddress("203.0.113.1", 33112)));
    EXPECT_TRUE(pnode->fVersionDone);
    EXPECT_EQ(pnode->GetSubVersion(), "");
    EXPECT_EQ(pnode->nStartingHeight, -1);
}

TEST_F(HandshakeTest, AConnectionToItselfIsDroppedBeforeVerack)
{
    CPeerNode* pout = AddPeer(PeerAddress("198.51.100.1", 33112), false);
    TakeSent(pout);
    CPeerNode* pin = AddPeer(PeerAddress("198.51.100.2", 33112), true);
    // Receiving this node's own nonce is what reveals the connection to itself.
    const std::string strLog = Receive(pin, "version", Version(pin, 60003, NetState().nVersionNonce));
    EXPECT_NE(strLog.find("connected to self at 198.51.100.2:33112, disconnecting\n"), std::string::npos);
    EXPECT_TRUE(pin->fDisconnectRequested);
    // Not even the version that an inbound peer otherwise gets first has been queued.
    EXPECT_TRUE(TakeSent(pin).empty());
}

TEST_F(HandshakeTest, PingIsAnsweredAbove60000Only)
{
    CPeerNode* pold = AddConnectedPeer("198.51.100.1", 60000);
    CPeerNode* pnew = AddConnectedPeer("198.51.100.2", 60001);
    Receive(pold, "ping");
    EXPECT_TRUE(TakeSent(pold).empty());
    // The number in the ping must come back unchanged in the pong, which lets the sender match the
    // two.
    Receive(pnew, "ping", Payload(60001, uint64_t(0x1122334455667788)));
    std::vector<CWireMessage> v = TakeSent(pnew);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"pong"});
    EXPECT_EQ(v[0].vchPayload, Payload(60001, uint64_t(0x1122334455667788)));
}

TEST_F(HandshakeTest, AddressTimesOutsideTheirRangeAreAgedFiveDays)
{
    const int64_t nNow = 1700000000;
    SetTimeOverride(nNow);
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    std::vector<CPeerAddress> vAddr;
    // Both ends of the range are tested: 100000000 and 0 are too old, a time 600 seconds ahead is
    // still kept, and 601 seconds is too far.
    const uint32_t times[] = {100000000, 0, uint32_t(nNow + 601), uint32_t(nNow + 600), uint32_t(nNow - 100)};
    int n = 1;
    for (uint32_t nTime : times) {
        CPeerAddress addr = PeerAddress(("203.0.113." + std::to_string(n++)).c_str(), 33112);
        addr.nSeenTime = nTime;
        vAddr.push_back(addr);
    }
    Receive(pnode, "addr", Payload(60003, vAddr));
    std::vector<uint32_t> vSeen;
    {
        LOCK(pnode->cs_addrQueue);
        // The lookup passes the address with its original time although the stored one may have
        // been aged; it works because the set does not compare nSeenTime.
        for (const CPeerAddress& addr : vAddr)
            vSeen.push_back(pnode->setAddrSeen.find(addr)->nSeenTime);
    }
    // Five days are 5 * 86400 = 432000 seconds, so an aged entry carries 1699568000.
    const uint32_t nAged = uint32_t(nNow - 432000);
    EXPECT_EQ(vSeen, (std::vector<uint32_t>{nAged, nAged, nAged, uint32_t(nNow + 600), uint32_t(nNow - 100)}));
}

TEST_F(HandshakeTest, AddrRelayAndItsLimits)
{
    SetTimeOverride(1700000000);
    CPeerNode* pfrom = AddConnectedPeer("198.51.100.1");
    std::vector<CPeerNode*> vOthers;
    for (int i = 2; i <= 5; i++)
        vOthers.push_back(AddConnectedPeer(("198.51.100." + std::to_string(i)).c_str()));
    const auto addrs = [](int nCount, int nFirst) {
        std::vector<CPeerAddress> v;
        for (int i = 0; i < nCount; i++) {
            const int nIndex = nFirst + i;
            const std::string strAddr =
                "203.0." + std::to_string(113 + nIndex / 250) + "." + std::to_string(1 + nIndex % 250);
            CPeerAddress addr = PeerAddress(strAddr.c_str(), 33112);
            addr.nSeenTime = static_cast<uint32_t>(GetUnixTime() - 60);
            v.push_back(addr);
        }
        return v;
    };
    // Counts the addresses queued for the four other peers and empties their queues. Some calls
    // below ignore the count and serve only to clear the queues before the next step.
    const auto queuedTotal = [&] {
        size_t n = 0;
        for (CPeerNode* p : vOthers) {
            LOCK(p->cs_addrQueue);
            n += p->vAddrQueued.size();
            p->vAddrQueued.clear();
        }
        return n;
    };
    // Eleven addresses in one message are not relayed.
    Receive(pfrom, "addr", Payload(60003, addrs(11, 1)));
    EXPECT_EQ(queuedTotal(), 0u);
    // Ten are, each to one peer (IPv4 is not a reachable network here), the same peer every time.
    // The sender takes part in the draw, but knows the addresses already.
    Receive(pfrom, "addr", Payload(60003, addrs(10, 20)));
    std::set<CPeerAddress> setQueued;
    size_t nQueued = 0;
    for (CPeerNode* p : vOthers) {
        LOCK(p->cs_addrQueue);
        nQueued += p->vAddrQueued.size();
        setQueued.insert(p->vAddrQueued.begin(), p->vAddrQueued.end());
    }
    EXPECT_EQ(setQueued.size(), nQueued) << "no address goes to two peers";
    // Only a range can be expected: an address whose draw falls on the sender is queued nowhere.
    EXPECT_GE(nQueued, 1u);
    EXPECT_LE(nQueued, 10u);
    EXPECT_TRUE(UNDER_LOCK(pfrom->cs_addrQueue, pfrom->vAddrQueued.empty()));
    queuedTotal();
    for (CPeerNode* p : vOthers) {
        LOCK(p->cs_addrQueue);
        p->setAddrSeen.clear();
    }
    // One address, relayed twice within the day: the same peer both times.
    Receive(pfrom, "addr", Payload(60003, addrs(1, 40)));
    // Holds one queue length for each peer, such as {0, 1, 0, 0}; equal lists before and after
    // mean that the draw picked the same peer.
    std::vector<size_t> vFirst;
    for (CPeerNode* p : vOthers)
        vFirst.push_back(UNDER_LOCK(p->cs_addrQueue, p->vAddrQueued.size()));
    queuedTotal();
    // A peer is not sent an address it knows already, so the sets are emptied before the repeat;
    // otherwise a missing entry could come from that and not from the draw.
    for (CPeerNode* p : vOthers) {
        LOCK(p->cs_addrQueue);
        p->setAddrSeen.clear();
    }
    {
        // The sender has recorded the address from its first message, so it is reset as well.
        LOCK(pfrom->cs_addrQueue);
        pfrom->setAddrSeen.clear();
    }
    Receive(pfrom, "addr", Payload(60003, addrs(1, 40)));
    std::vector<size_t> vSecond;
    for (CPeerNode* p : vOthers)
        vSecond.push_back(UNDER_LOCK(p->cs_addrQueue, p->vAddrQueued.size()));
    EXPECT_EQ(vFirst, vSecond);
    queuedTotal();

    // More than 1000 addresses: 20 points and a refusal.
    const std::string strLog = Receive(pfrom, "addr", Payload(60003, addrs(1001, 1)));
    EXPECT_NE(strLog.find("ERROR: message addr size() = 1001\n"), std::string::npos);
    // This is the peer's whole score: the earlier messages with 11, 10 and 1 addresses cost
    // nothing.
    EXPECT_EQ(pfrom->nBanScore, 20);
}

TEST_F(HandshakeTest, AFullAddrAnswerKeepsTheRequestOpen)
{
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), false);
    Receive(pnode, "version", Version(pnode, 60003));
    Receive(pnode, "verack");
    ASSERT_TRUE(pnode->fAskedForAddrs);
    // 1000 is the most one message may hold, so a full one may have a sequel and the request stays
    // open. The entries are counted as sent, which is why copies of one address are enough.
    std::vector<CPeerAddress> v(1000, PeerAddress("203.0.113.1", 33112));
    Receive(pnode, "addr", Payload(60003, v));
    EXPECT_TRUE(pnode->fAskedForAddrs);
    // One entry fewer makes the answer the last one and closes the request.
    v.resize(999);
    Receive(pnode, "addr", Payload(60003, v));
    EXPECT_FALSE(pnode->fAskedForAddrs);
}

TEST_F(HandshakeTest, APeersKnownAddressesAreBoundedNewestKept)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    const auto address = [](int n) {
        const std::string strIp = "11.0." + std::to_string(n / 256) + "." + std::to_string(n % 256);
        return PeerAddress(strIp.c_str(), 33112);
    };
    // The 6000 addresses are spread over six messages because one with more than 1000 would be
    // refused. Dropping the first 1000 leaves numbers 1000 to 5999, that is 5000 entries.
    for (int nMessage = 0; nMessage < 6; nMessage++) {
        std::vector<CPeerAddress> v;
        for (int i = 0; i < 1000; i++)
            v.push_back(address(nMessage * 1000 + i));
        Receive(pnode, "addr", Payload(60003, v));
    }
    LOCK(pnode->cs_addrQueue);
    EXPECT_EQ(pnode->setAddrSeen.size(), MAX_KNOWN_ADDRESSES);
    EXPECT_FALSE(pnode->setAddrSeen.contains(address(999))) << "the oldest are forgotten";
    EXPECT_TRUE(pnode->setAddrSeen.contains(address(1000)));
    EXPECT_TRUE(pnode->setAddrSeen.contains(address(5999)));
}

TEST_F(HandshakeTest, OrdersGetOneKeyPerPeerAddressAndNoneWithoutTheOption)
{
    CPeerNode* pnode = AddConnectedPeer("198.51.100.1");
    const uint256 hashReply(42);
    // Takes the one reply that must be waiting, checks that it repeats the request's hash, and
    // returns its status and script. at(0) throws when nothing was sent, where an index would read
    // past the end.
    const auto reply = [&] {
        std::vector<CWireMessage> v = TakeSent(pnode);
        EXPECT_EQ(Commands(v), std::vector<std::string>{"reply"});
        CDataStream ss = v.at(0).Stream();
        uint256 hash;
        int32_t nStatus;
        std::vector<unsigned char> vchScript;
        ss >> hash >> nStatus >> vchScript;
        EXPECT_EQ(hash, hashReply);
        return std::make_pair(nStatus, vchScript);
    };
    // Without the option the hash alone is enough for a reply: status 2 and an empty script. The
    // same 32 bytes count as cut short once the option is on.
    Receive(pnode, "checkorder", Payload(60003, hashReply));
    EXPECT_EQ(reply(), std::make_pair(int32_t(2), std::vector<unsigned char>()));

    mapArgValues["-allowreceivebyip"] = "1";
    // Changing the argument map is followed by reading the options again and installing them, so
    // that the handler works with the new value.
    SetNetOptions(ReadNetOptions());
    // The order behind the reply hash: a wallet transaction in its record form (transaction, block
    // link, supporting transactions, named values, order form, two times, two flags).
    CMerkleBranchTx txOrder;
    txOrder.vout.resize(1);
    const std::vector<unsigned char> vchOrder =
        Payload(60003, hashReply, txOrder, std::vector<CMerkleBranchTx>(), std::map<std::string, std::string>(),
                std::vector<std::pair<std::string, std::string>>{{"Name", "Example"}}, uint32_t(1), uint32_t(1234),
                char(0), char(0));
    // With the option the order is read: the reply hash alone, or an order that stops short, is a
    // message cut short and gets no reply.
    for (size_t nSize : {size_t(32), vchOrder.size() - 1}) {
        // The two sizes are the hash without an order, and the order without its last byte, which
        // is the second flag.
        const std::string strLog =
            Receive(pnode, "checkorder", std::vector<unsigned char>(vchOrder.begin(), vchOrder.begin() + nSize));
        EXPECT_NE(strLog.find("normally caused by a message being shorter than its stated length"), std::string::npos)
            << nSize << " bytes: " << strLog;
        EXPECT_TRUE(TakeSent(pnode).empty()) << nSize << " bytes";
    }

    // No wallet: there is no key to offer.
    Receive(pnode, "checkorder", vchOrder);
    EXPECT_EQ(reply().first, 2);

    chaintest::CRecordingWallet wallet;
    const std::vector<unsigned char> vchKey(33, 0x02);
    // The second key differs from the first, so taking a new key for the repeated order would
    // change the script as well as the count.
    wallet.vPoolKeys = {vchKey, std::vector<unsigned char>(33, 0x03)};
    SetMainWallet(&wallet);
    CScript scriptExpected;
    // The expected script pays directly to the key: it pushes the 33 bytes and then checks the
    // signature against them.
    scriptExpected << vchKey << OP_CHECKSIG;
    Receive(pnode, "checkorder", vchOrder);
    EXPECT_EQ(reply(), std::make_pair(int32_t(0), std::vector<unsigned char>(scriptExpected.begin(), scriptExpected.end())));
    Receive(pnode, "checkorder", vchOrder);
    EXPECT_EQ(reply().second, std::vector<unsigned char>(scriptExpected.begin(), scriptExpected.end()));
    EXPECT_EQ(wallet.nKeysTaken, 1);
    // The registered pointer refers to a local variable, so it is withdrawn before the wallet is
    // destroyed at the end of the test.
    SetMainWallet(nullptr);
}

TEST_F(HandshakeTest, AddressesReachTheAddressManager)
{
    // An inbound peer that names its own address as the sender: known and tried at once.
    CPeerNode* pnode = AddPeer(PeerAddress("198.51.100.1", 33112), true);
    Receive(pnode, "version",
            VersionPayload(60003, PeerAddress("203.0.113.1", 33112), PeerAddress("198.51.100.1", 33112), 77, 0));
    CPeerAddressEntry entry;
    // This entry exists although IPv4 is not reachable yet: the reachability rule tested below
    // concerns addresses from "addr" messages.
    ASSERT_TRUE(NetState().addrManager.GetEntry(IPv4("198.51.100.1"), entry));
    EXPECT_TRUE(entry.fIsTried);
    // The verack raises the receive stream to 60003, the version with which the "addr" payloads
    // below are written.
    Receive(pnode, "verack");

    // Only addresses of a reachable network are kept from "addr".
    std::vector<CPeerAddress> vAddr = {PeerAddress("203.0.113.50", 33112)};
    vAddr[0].nSeenTime = static_cast<uint32_t>(GetNetworkTime());
    Receive(pnode, "addr", Payload(60003, vAddr));
    EXPECT_FALSE(NetState().addrManager.GetEntry(IPv4("203.0.113.50"), entry));
    SetNetworkReachable(NET_IPV4, true);
    // The same message is repeated on purpose: having seen the address from this peer before does
    // not keep it out of the manager.
    Receive(pnode, "addr", Payload(60003, vAddr));
    EXPECT_TRUE(NetState().addrManager.GetEntry(IPv4("203.0.113.50"), entry));

    // "getaddr" replaces the queue with a sample of the manager.
    {
        LOCK(pnode->cs_addrQueue);
        // Three marker entries that could not come from the manager; finding none of them
        // afterwards shows that the queue was replaced and not extended.
        pnode->vAddrQueued.assign(3, PeerAddress("198.18.0.1", 1));
    }
    Receive(pnode, "getaddr");
    // This is a sample of its own, not the one the handler drew, so only the sizes are compared.
    std::vector<CPeerAddress> vSample = NetState().addrManager.SampleAddresses();
    const std::vector<CPeerAddress> vQueued = UNDER_LOCK(pnode->cs_addrQueue, pnode->vAddrQueued);
    EXPECT_EQ(vQueued.size(), std::min<size_t>(vSample.size(), 2));
    for (const CPeerAddress& addr : vQueued)
        EXPECT_NE(addr.ToText(), "198.18.0.1:1");
}
