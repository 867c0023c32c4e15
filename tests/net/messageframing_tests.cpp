/*
 * Feeds raw bytes to simulated peers and checks how the node cuts them into messages, dispatches
 * them and shares its time between peers. Bytes built with FrameMessage go into a peer's receive
 * buffer, then one pass (HandleReceived or ProcessMessages) or one cycle over the peers
 * (RunMessageCycle) works on them. The outcome is read from the bytes left unread, the answers
 * queued for the peer and the debug log. Pings act as markers throughout: the nonce in each pong
 * tells which message ran, and in what order. Later tests cover the bounds on a pass, shutdown and
 * the wake that ends the wait between cycles.
 */
#include "net/peertestenv.h"

#include "common/lockedread.h"
#include "common/logcapture.h"
#include "net/messageloop.h"
#include "net/netoptions.h"
#include "net/runningthreads.h"
#include "util/uisignals.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace nettest;

namespace {

// A whole framed ping of 32 bytes: a 24-byte header and the 8-byte nonce. Tests that cut messages
// or count unread bytes rely on this size being the same for every nonce.
std::vector<unsigned char> Ping(uint64_t nNonce)
{
    return FrameMessage("ping", Payload(PROTOCOL_VERSION_NUMBER, nNonce));
}

// The nonces of the "pong" answers the node queued for the peer.
std::vector<uint64_t> Pongs(CPeerNode* pnode)
{
    // TakeSent empties the peer's queue, so a second call returns just the pongs queued since the
    // first. Answers of other kinds are taken out and dropped too; a test that wants to see them
    // has to call TakeSent itself.
    std::vector<uint64_t> v;
    for (const CWireMessage& msg : TakeSent(pnode)) {
        if (msg.strCommand != "pong") continue;
        uint64_t n;
        CDataStream ss = msg.Stream();
        ss >> n;
        v.push_back(n);
    }
    return v;
}

// Joins parts into one run of bytes, as a single read from the socket could deliver them, so that
// the node has to find the message boundaries itself.
std::vector<unsigned char> Concat(std::initializer_list<std::vector<unsigned char>> l)
{
    std::vector<unsigned char> v;
    for (const auto& part : l)
        v.insert(v.end(), part.begin(), part.end());
    return v;
}

// Takes cs_vRecv itself, so it blocks for as long as another thread holds that lock.
size_t Unread(CPeerNode* pnode)
{
    LOCK(pnode->cs_vRecv);
    return pnode->vRecv.size();
}

} // namespace

// Gives each test one peer past its handshake, so that a ping is answered at once. Tests that
// compare several peers, or need one with untouched state, add their own.
class MessageFramingTest : public PeerTest
{
protected:
    CPeerNode* pnode = nullptr;
    void SetUp() override
    {
        // The base class has to go first: it prepares the environment that the peer is then added
        // to.
        PeerTest::SetUp();
        pnode = AddConnectedPeer("198.51.100.1");
    }

    // Appends the bytes, makes one pass over the receive buffer and returns what that pass logged.
    // Whatever the pass leaves unread stays for the next call, so successive calls continue one
    // stream; an empty vch means another pass with nothing new received.
    std::string Frame(const std::vector<unsigned char>& vch)
    {
        AppendReceived(pnode, vch);
        return CaptureDebugLog([&] { HandleReceived(pnode); });
    }
};

TEST_F(MessageFramingTest, GarbageWithoutAMessageStart)
{
    // Up to 24 bytes could be the start of a cut message start: they stay, nothing is logged.
    EXPECT_EQ(Frame(std::vector<unsigned char>(20, 0x55)), "");
    EXPECT_EQ(Unread(pnode), 20u);
    // Past 24 bytes without a message start, all but the last 24 go.
    EXPECT_EQ(Frame(std::vector<unsigned char>(10, 0x55)), "\n\nPROCESSMESSAGE MESSAGESTART NOT FOUND\n\n");
    // The 20 bytes kept from before and these 10 make 30, so 6 are dropped and 24 stay.
    EXPECT_EQ(Unread(pnode), 24u);
}

TEST_F(MessageFramingTest, GarbageBeforeAMessageIsSkipped)
{
    const std::string strLog = Frame(Concat({std::vector<unsigned char>(7, 0x55), Ping(5)}));
    EXPECT_NE(strLog.find("\n\nPROCESSMESSAGE SKIPPED 7 BYTES\n\n"), std::string::npos);
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{5});
    EXPECT_EQ(Unread(pnode), 0u);
}

TEST_F(MessageFramingTest, AMessageSplitAcrossReadsIsDispatchedOnceWhole)
{
    const std::vector<unsigned char> vch = Ping(6);
    // Cut inside the header, then inside the payload.
    for (size_t nCut : {size_t(10), size_t(28)}) {
        Frame(std::vector<unsigned char>(vch.begin(), vch.begin() + nCut));
        EXPECT_TRUE(Pongs(pnode).empty());
        EXPECT_EQ(Unread(pnode), nCut) << "the partial message stays as it was";
        Frame(std::vector<unsigned char>(vch.begin() + nCut, vch.end()));
        EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{6});
        EXPECT_EQ(Unread(pnode), 0u);
    }
}

TEST_F(MessageFramingTest, TwoMessagesInOneBufferAreBothDispatchedInOrder)
{
    Frame(Concat({Ping(1), Ping(2)}));
    EXPECT_EQ(Pongs(pnode), (std::vector<uint64_t>{1, 2}));
}

TEST_F(MessageFramingTest, AChecksumErrorDropsOnlyTheHeader)
{
    // A bad checksum whose payload happens to be a whole message: that message is dispatched.
    std::vector<unsigned char> vchInner = Ping(9);
    std::vector<unsigned char> vchOuter = FrameMessage("ping", vchInner);
    // The checksum takes up bytes 20 to 23 of the header, after the size at 16. Flipping one byte
    // makes it wrong while the command and size still read correctly.
    vchOuter[20] ^= 0xff;
    const std::string strLog = Frame(Concat({vchOuter, Ping(10)}));
    EXPECT_NE(strLog.find("ProcessMessages(ping, 32 bytes) : CHECKSUM ERROR"), std::string::npos);
    // Had the node skipped the outer payload along with its header, the pong for 9 would be
    // missing. With just the 24 header bytes gone, the buffer starts at the inner ping, which runs
    // before ping 10.
    EXPECT_EQ(Pongs(pnode), (std::vector<uint64_t>{9, 10}));
}

TEST_F(MessageFramingTest, ABadHeaderLosesItsTwentyFourBytesOnly)
{
    // A control character makes the command name invalid. The payload is empty, so the header is
    // the whole message and ping 3 follows directly; the log shows the character as the escaped
    // text \x01.
    std::vector<unsigned char> vchBad = FrameMessage("p\x01ng", {});
    const std::string strLog = Frame(Concat({vchBad, Ping(3)}));
    EXPECT_NE(strLog.find("\n\nPROCESSMESSAGE: ERRORS IN HEADER p\\x01ng\n\n\n"), std::string::npos);
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{3});
}

TEST_F(MessageFramingTest, AShortPayloadIsContainedAndTheNextMessageRuns)
{
    // "ping" from a peer above 60000 reads an 8-byte nonce; this payload has 4.
    const std::string strLog = Frame(Concat({FrameMessage("ping", {1, 2, 3, 4}), Ping(4)}));
    EXPECT_NE(strLog.find("ProcessMessages(ping, 4 bytes) : Exception 'CDataStream::read() : end of data' caught"),
              std::string::npos);
    EXPECT_NE(strLog.find("ProcessMessage(ping, 4 bytes) FAILED\n"), std::string::npos);
    // The exception costs the faulty message alone: its 4 payload bytes are used up with it, so
    // the next header is found where it should be.
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{4});
}

TEST_F(MessageFramingTest, APeersFaultsWriteTheirFirstEntriesAndACountWhenItGoes)
{
    std::vector<unsigned char> vchBadChecksum = FrameMessage("ping", {});
    vchBadChecksum[20] ^= 0xff;
    std::vector<unsigned char> vchTooLarge = FrameMessage("ping", {});
    // Writes MAX_SIZE + 1, the smallest size over the limit, into the four size bytes at offset
    // 16, lowest byte first.
    for (int i = 0; i < 4; i++)
        vchTooLarge[16 + i] = static_cast<unsigned char>((MAX_SIZE + 1) >> (8 * i));
    struct Case
    {
        const char* pszWhat;
        const char* pszAddress;
        bool fHandshake;
        std::vector<unsigned char> vchFault;
        const char* pszMarker; // in the log once for each fault logged
        // The logging bound counts entries, not faults, so a fault that writes two entries uses it
        // up twice as fast.
        uint64_t nEntriesPerFault;
    } cases[] = {
        {"a checksum error", "198.51.100.2", true, vchBadChecksum, "CHECKSUM ERROR", 1},
        {"a bad command", "198.51.100.3", true, FrameMessage("p\x01ng", {}), "ERRORS IN HEADER", 1},
        {"a size past the limit", "198.51.100.4", true, vchTooLarge, "nMessageSize > MAX_SIZE", 1},
        {"a payload shorter than its command reads", "198.51.100.5", true, FrameMessage("ping", {1, 2, 3, 4}),
         "FAILED", 2},
        {"garbage without a message start", "198.51.100.6", true, std::vector<unsigned char>(30, 0x55),
         "MESSAGESTART NOT FOUND", 1},
        {"a message before the version of a local peer", "127.0.0.1", false, FrameMessage("verack", {}),
         "misbehaving", 2},
    };
    const uint64_t nFaults = 1000;
    for (const Case& c : cases) {
        CPeerNode* pfaulty =
            c.fHandshake ? AddConnectedPeer(c.pszAddress) : AddPeer(PeerAddress(c.pszAddress, 4000), true);
        std::string strLog;
        // Each round logs the fault anew. For the garbage case, the 24 bytes kept from the round
        // before plus 30 new ones are again too many to hold without a message start.
        for (uint64_t i = 0; i < nFaults; i++) {
            AppendReceived(pfaulty, c.vchFault);
            strLog += CaptureDebugLog([&] { HandleReceived(pfaulty); });
        }
        size_t nMarkers = 0;
        for (size_t nPos = strLog.find(c.pszMarker); nPos != std::string::npos;
             nPos = strLog.find(c.pszMarker, nPos + 1))
            nMarkers++;
        // If the bound were 10 entries, a one-entry fault would show its marker 10 times and a
        // two-entry fault 5 times, however many of the 1000 faults follow.
        EXPECT_EQ(nMarkers, MAX_LOGGED_FAULTS / c.nEntriesPerFault) << c.pszWhat;
        EXPECT_LT(strLog.size(), MAX_LOGGED_FAULTS * 200) << c.pszWhat;
        EXPECT_FALSE(pfaulty->fDisconnectRequested) << c.pszWhat << ": not a reason to drop the peer";

        const std::string strGone = CaptureDebugLog([&] { pfaulty->CloseAndDisconnect(); });
        // The count covers entries left out: with a bound of 10 and two entries per fault, 1000 *
        // 2 - 10 = 1990. It is written when the peer is closed, and closing it a second time must
        // not repeat it.
        EXPECT_EQ(strGone, std::to_string(nFaults * c.nEntriesPerFault - MAX_LOGGED_FAULTS) +
                               " further faults of the messages of " + pfaulty->strAddrText + " not logged\n")
            << c.pszWhat;
        EXPECT_EQ(CaptureDebugLog([&] { pfaulty->CloseAndDisconnect(); }), "") << c.pszWhat;
    }

    // A peer within the bound has nothing left out to report.
    CPeerNode* pfew = AddConnectedPeer("198.51.100.7");
    AppendReceived(pfew, vchBadChecksum);
    EXPECT_NE(CaptureDebugLog([&] { HandleReceived(pfew); }).find("CHECKSUM ERROR"), std::string::npos);
    EXPECT_EQ(CaptureDebugLog([&] { pfew->CloseAndDisconnect(); }), "");
}

TEST_F(MessageFramingTest, AFullSendBufferHoldsBackReceivedMessages)
{
    mapArgValues["-maxsendbuffer"] = "1";
    // The changed argument takes effect once the options are read again and set.
    SetNetOptions(ReadNetOptions());
    {
        LOCK(pnode->cs_vSend);
        // The bytes form no message; they just fill the buffer up to its limit. The inner block
        // releases cs_vSend before the ping is handled.
        pnode->vSend.write(std::string(1000, 'x').data(), 1000);
    }
    Frame(Ping(7));
    // The ping is still there in full: the limit is checked before a message is taken out, so
    // nothing is lost while the peer is held back.
    EXPECT_EQ(Unread(pnode), Ping(7).size());
    // The socket thread writes the buffer out; the message is dispatched in a later cycle.
    TakeSendBytes(pnode);
    Frame({});
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{7});
}

TEST_F(MessageFramingTest, AFullInventoryQueueHoldsBackReceivedMessages)
{
    {
        LOCK(pnode->cs_inventory);
        // The same entry is repeated because just the length of the queue matters here. One below
        // the bound still lets messages through; the push_back further down reaches it.
        pnode->vInvQueued.assign(MAX_QUEUED_INVENTORY - 1, CInv(INV_TYPE_BLOCK, uint256(1)));
    }
    Frame(Concat({Ping(1), Ping(2)}));
    EXPECT_EQ(Pongs(pnode), (std::vector<uint64_t>{1, 2})) << "one entry short of the bound";
    {
        LOCK(pnode->cs_inventory);
        pnode->vInvQueued.push_back(CInv(INV_TYPE_BLOCK, uint256(2)));
    }
    Frame(Ping(3));
    EXPECT_EQ(Unread(pnode), Ping(3).size());
    // The sending pass announces the queue; the message is dispatched in a later cycle.
    {
        LOCK(pnode->cs_inventory);
        pnode->vInvQueued.clear();
    }
    Frame({});
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{3});
}

TEST_F(MessageFramingTest, APassHandlesABoundedShareOfABusyPeersMessagesAndPeersTakeTurns)
{
    // Messages the node ignores, 10 kB each, with a ping behind them on each of two peers.
    const std::vector<unsigned char> vchFiller = FrameMessage("padding", std::vector<unsigned char>(10000, 0x42));
    // Rounds up, because a pass checks the bound between messages and so finishes the one that
    // crosses it. A bound of 50000 bytes, say, with fillers of 10024 would give (50000 + 10023) /
    // 10024 = 5 messages.
    const size_t nPerPass = (MAX_RECEIVED_BYTES_PER_PASS + vchFiller.size() - 1) / vchFiller.size();
    // Three full shares leave two fillers and the ping for the fourth cycle, which can finish them
    // as long as the bound is above the size of two fillers.
    const size_t nFillers = 3 * nPerPass + 2;
    CPeerNode* pnodeOther = AddConnectedPeer("198.51.100.2");
    for (CPeerNode* pnodeBusy : {pnode, pnodeOther}) {
        for (size_t i = 0; i < nFillers; i++)
            AppendReceived(pnodeBusy, vchFiller);
        AppendReceived(pnodeBusy, Ping(pnodeBusy == pnode ? 1 : 2));
    }
    const size_t nTotal = nFillers * vchFiller.size() + Ping(1).size();

    // Each cycle takes one bounded share of each peer's messages, in order, never more.
    for (int nCycle = 1; nCycle <= 3; nCycle++) {
        ASSERT_TRUE(RunMessageCycle());
        for (CPeerNode* pnodeBusy : {pnode, pnodeOther}) {
            EXPECT_EQ(Unread(pnodeBusy), nTotal - nCycle * nPerPass * vchFiller.size()) << "cycle " << nCycle;
            EXPECT_EQ(Pongs(pnodeBusy), std::vector<uint64_t>{});
        }
    }
    ASSERT_TRUE(RunMessageCycle());
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{1});
    EXPECT_EQ(Pongs(pnodeOther), std::vector<uint64_t>{2});

    // A message larger than the bound is still handled, alone in its pass.
    Frame(Concat({FrameMessage("padding", std::vector<unsigned char>(MAX_RECEIVED_BYTES_PER_PASS + 1, 0x42)),
                  Ping(3)}));
    // The oversized message uses up the whole pass, so the ping behind it waits for the next one.
    EXPECT_EQ(Unread(pnode), Ping(3).size());
    Frame({});
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{3});
}

TEST_F(MessageFramingTest, TheCycleSkipsABusyPeerAndTheLonePeerIsTheTricklePeer)
{
    // A queued transaction announcement waits for a trickle pass, so it shows the trickle flag.
    pnode->QueueInventory(CInv(INV_TYPE_TX, uint256(12345)));
    AppendReceived(pnode, Ping(8));
    std::promise<void> locked, release;
    // Holds the receive lock until released. The two promises fix the order: the cycle starts
    // after the lock is taken and ends before it is given up. Checks made before the join must not
    // return early, since destroying a thread that was not joined ends the program.
    std::thread thread([&] {
        LOCK(pnode->cs_vRecv);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    // Another thread uses the receive buffer: the cycle leaves it for later, but still sends.
    EXPECT_TRUE(RunMessageCycle());
    EXPECT_EQ(Commands(TakeSent(pnode)), std::vector<std::string>{"inv"});
    release.set_value();
    thread.join();
    EXPECT_TRUE(RunMessageCycle());
    EXPECT_EQ(Pongs(pnode), std::vector<uint64_t>{8});
    EXPECT_EQ(pnode->nUseCount, 1) << "the cycle gives its references back";
}

TEST_F(MessageFramingTest, ShutdownStopsTheCycleBetweenPeers)
{
    // A waiting ping gives the cycle something to do, so the false result comes from the shutdown
    // flag and not from an idle peer.
    AppendReceived(pnode, Ping(1));
    fShuttingDown = true;
    EXPECT_FALSE(RunMessageCycle());
    fShuttingDown = false;
}

TEST_F(MessageFramingTest, ARequestedShutdownReachesTheUserInterfaceAfterASleep)
{
    // The handler plays the part of the user interface: it answers the request by setting
    // fShuttingDown, which lets the loop return. The scoped connection removes it when the test
    // ends.
    boost::signals2::scoped_connection connection =
        coreUISignals.RequestQuit.connect([] { fShuttingDown = true; });
    fShutdownRequested = true;
    const int nCounter = vnRunningThreads[THREAD_MESSAGEHANDLER];
    // Returns once the user interface has begun the shutdown it was asked for.
    RunMessageLoop();
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ(vnRunningThreads[THREAD_MESSAGEHANDLER], nCounter);
}

TEST_F(MessageFramingTest, TheThreadEntryCountsItselfAndLogsItsEnd)
{
    // Set beforehand so that the thread function, called directly here, returns instead of
    // looping.
    fShuttingDown = true;
    const std::string strLog = CaptureDebugLog([] { ThreadMessageHandler(nullptr); });
    EXPECT_EQ(strLog, "ThreadMessageHandler started\nThreadMessageHandler exited\n");
    EXPECT_EQ(vnRunningThreads[THREAD_MESSAGEHANDLER], 0);
}

namespace {

// A large "addr" or "inv" behind a number of pings, and how many of its entries the peer's state
// shows as handled.
struct CLargeMessageCase
{
    const char* pszName;
    int nLeadingPings;
    size_t nEntries;
    std::function<std::vector<unsigned char>(size_t)> fnMessage;
    std::function<size_t(CPeerNode*, size_t)> fnHandled;
};

// Made-up public IPv4 addresses, one per entry, seen now.
std::vector<CPeerAddress> LargeAddr(size_t nEntries)
{
    std::vector<CPeerAddress> vAddr;
    for (size_t i = 0; i < nEntries; i++) {
        struct in_addr ip;
        ip.s_addr = htonl(static_cast<uint32_t>((11u << 24) + 0x10000 * (i + 1) + 1));
        CPeerAddress addr(CService(CNetAddr(ip), 33112), 1);
        addr.nSeenTime = static_cast<uint32_t>(GetUnixTime());
        vAddr.push_back(addr);
    }
    return vAddr;
}

// The hashes are all different, so a set of the handled entries grows by one for each and its size
// can serve as the count.
std::vector<CInv> LargeInv(size_t nEntries)
{
    std::vector<CInv> vInv;
    for (size_t i = 0; i < nEntries; i++)
        vInv.emplace_back(INV_TYPE_TX, uint256(1000 + i));
    return vInv;
}

// The pings ahead of the "addr" count towards the first pass as well, so the address list begins
// partway through that pass. The "inv" has none and starts with a full share.
const CLargeMessageCase LARGE_MESSAGE_CASES[] = {
    {"addr", 300, 1000,
     [](size_t n) { return FrameMessage("addr", Payload(PROTOCOL_VERSION_NUMBER, LargeAddr(n))); },
     [](CPeerNode* pnode, size_t n) {
         LOCK(pnode->cs_addrQueue);
         size_t nHandled = 0;
         for (const CPeerAddress& addr : LargeAddr(n))
             nHandled += pnode->setAddrSeen.contains(addr) ? 1 : 0;
         return nHandled;
     }},
    {"inv", 0, 2500,
     [](size_t n) { return FrameMessage("inv", Payload(PROTOCOL_VERSION_NUMBER, LargeInv(n))); },
     [](CPeerNode* pnode, size_t) { return pnode->setInvScheduled.size(); }},
};

} // namespace

TEST_F(MessageFramingTest, ALargeAddrOrInvIsHandledOverSeveralPassesBeforeTheNextMessage)
{
    int nPeer = 7;
    for (const CLargeMessageCase& c : LARGE_MESSAGE_CASES) {
        SCOPED_TRACE(c.pszName);
        CPeerNode* pfrom = AddConnectedPeer(("198.51.100." + std::to_string(nPeer++)).c_str());
        std::vector<unsigned char> vchLead;
        for (int i = 0; i < c.nLeadingPings; i++)
            vchLead = Concat({vchLead, Ping(100 + i)});
        AppendReceived(pfrom, Concat({vchLead, c.fnMessage(c.nEntries), Ping(9)}));
        // Each pass handles a bounded share of the entries, in order, and the ping behind them
        // waits until the last of them is handled.
        std::vector<uint64_t> vPongs;
        size_t nBefore = 0;
        int nPasses = 0;
        while (c.fnHandled(pfrom, c.nEntries) < c.nEntries) {
            ASSERT_LT(nPasses, 100) << "no end";
            if (nPasses > 0) {
                // From the first pass on, the message is out of the receive buffer and its
                // remaining entries wait in the peer's carried state, so just the ping is unread.
                EXPECT_EQ(Unread(pfrom), Ping(9).size()) << "the message left the buffer whole";
            }
            bool fWorkLeft;
            {
                // ProcessMessages expects its caller to hold cs_vRecv. The block ends before the
                // results are read.
                LOCK(pfrom->cs_vRecv);
                fWorkLeft = ProcessMessages(pfrom);
            }
            const std::vector<uint64_t> vNew = Pongs(pfrom);
            vPongs.insert(vPongs.end(), vNew.begin(), vNew.end());
            const size_t nAfter = c.fnHandled(pfrom, c.nEntries);
            EXPECT_GT(nAfter, nBefore) << "pass " << nPasses;
            EXPECT_LE(nAfter - nBefore, static_cast<size_t>(MAX_ENTRIES_PER_PASS)) << "pass " << nPasses;
            if (nAfter < c.nEntries) {
                EXPECT_TRUE(fWorkLeft) << "entries left for the next pass";
                EXPECT_EQ(std::count(vPongs.begin(), vPongs.end(), 9u), 0) << "pass " << nPasses;
            }
            nBefore = nAfter;
            nPasses++;
        }
        EXPECT_GE(nPasses, 2) << "more entries than a pass takes need more than one";
        // The pass that handles the last entry may go on to the ping or may stop right there at
        // its bound; in the second case one more pass is due. The leading pings use nonces from
        // 100 up, so 9 stands for the final ping alone.
        if (std::count(vPongs.begin(), vPongs.end(), 9u) == 0) {
            LOCK(pfrom->cs_vRecv);
            ProcessMessages(pfrom);
            const std::vector<uint64_t> vNew = Pongs(pfrom);
            vPongs.insert(vPongs.end(), vNew.begin(), vNew.end());
        }
        ASSERT_EQ(vPongs.size(), static_cast<size_t>(c.nLeadingPings) + 1);
        EXPECT_EQ(vPongs.back(), 9u) << "the next message comes after the whole one";
        EXPECT_TRUE(UNDER_LOCK(pfrom->cs_vRecv, pfrom->carried.Empty()));
        EXPECT_EQ(Unread(pfrom), 0u);
    }
}

// Work left means that another pass could go on right away. A message still arriving or a full
// send buffer does not count, because both wait for the socket and a further pass would change
// nothing.
TEST_F(MessageFramingTest, APassTellsWhetherItStoppedAtABoundWithWorkLeft)
{
    const std::vector<unsigned char> vchFiller = FrameMessage("padding", std::vector<unsigned char>(10000, 0x42));
    struct
    {
        const char* pszWhat;
        std::function<void(CPeerNode*)> fnSetUp;
        bool fWorkLeft;
    } const cases[] = {
        {"nothing received", [](CPeerNode*) {}, false},
        {"all of it handled", [](CPeerNode* p) { AppendReceived(p, Concat({Ping(1), Ping(2)})); }, false},
        {"a message that has not fully arrived",
         [](CPeerNode* p) {
             const std::vector<unsigned char> v = Ping(3);
             AppendReceived(p, std::vector<unsigned char>(v.begin(), v.end() - 2));
         },
         false},
        {"the bytes of a pass",
         [&](CPeerNode* p) {
             // Adds one filler more than the bound divides into, so the total passes it: for a
             // bound of 50000, 50000 / 10024 = 4, plus one makes 5 messages with 50120 bytes.
             for (size_t i = 0; i <= MAX_RECEIVED_BYTES_PER_PASS / vchFiller.size(); i++)
                 AppendReceived(p, vchFiller);
         },
         true},
        {"the entries of a pass",
         [](CPeerNode* p) {
             // One ping more than a pass takes, so one is left over. The bytes must stay below the
             // byte bound for this case to test the entries.
             for (int i = 0; i <= MAX_ENTRIES_PER_PASS; i++)
                 AppendReceived(p, Ping(i));
         },
         true},
        {"the rest of a large inv", [](CPeerNode* p) { AppendReceived(p, FrameMessage("inv", Payload(PROTOCOL_VERSION_NUMBER, LargeInv(1500)))); },
         true},
        {"a full send buffer (the socket thread makes room)",
         [](CPeerNode* p) {
             {
                 LOCK(p->cs_vSend);
                 const std::string str(GetSendBufferLimit(), 'x');
                 p->vSend.write(str.data(), static_cast<std::ptrdiff_t>(str.size()));
             }
             AppendReceived(p, Ping(4));
         },
         false},
    };
    int n = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CPeerNode* pfrom = AddConnectedPeer(("198.51.100." + std::to_string(n++)).c_str());
        c.fnSetUp(pfrom);
        LOCK(pfrom->cs_vRecv);
        EXPECT_EQ(ProcessMessages(pfrom), c.fWorkLeft);
    }
}

TEST_F(MessageFramingTest, TheCycleReportsWorkLeftAndAWakeEndsTheWaitBetweenCycles)
{
    // The 1500 entries have to need exactly two cycles, so the bound per pass must be below 1500
    // and at least half of that.
    AppendReceived(pnode, FrameMessage("inv", Payload(PROTOCOL_VERSION_NUMBER, LargeInv(1500))));
    bool fWorkLeft = false;
    ASSERT_TRUE(RunMessageCycle(&fWorkLeft));
    EXPECT_TRUE(fWorkLeft);
    ASSERT_TRUE(RunMessageCycle(&fWorkLeft));
    EXPECT_FALSE(fWorkLeft);
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_vRecv, pnode->carried.Empty()));

    // A wake before the wait ends it at once and is used up; one from another thread ends a wait
    // that is going on.
    WakeMessageHandler();
    // The hour is never waited out when the wake is remembered; a lost one would show as a hanging
    // test. The zero wait after it returns false because the first wait used the wake up.
    EXPECT_TRUE(WaitForMessageWork(std::chrono::hours(1)));
    EXPECT_FALSE(WaitForMessageWork(std::chrono::milliseconds(0)));
    // The wake may come before or during the wait; either order must give true, so the test does
    // not depend on thread timing.
    std::thread waker([] { WakeMessageHandler(); });
    EXPECT_TRUE(WaitForMessageWork(std::chrono::hours(1)));
    waker.join();
    // A cycle does the work a wake before it announced, and uses the wake up.
    WakeMessageHandler();
    ASSERT_TRUE(RunMessageCycle());
    EXPECT_FALSE(WaitForMessageWork(std::chrono::milliseconds(0)));
}
