/*
 * Checks how a node answers a peer's requests for blocks, headers and announcements. Each test
 * starts on a 90-block main chain with one connected peer, puts a message into that peer's receive
 * queue, runs the handler and inspects what was queued to send. Some answers need a sending pass
 * after the handler, while blocks are queued by the handler itself, so tests that call the steps
 * separately leave that pass out. The peer carries state from one message to the next, including
 * what was announced to it, its ban score and unfinished requests, so a second question is
 * sometimes put through a fresh peer.
 */
#include "common/chainread.h"
#include "net/peertestenv.h"

#include "chain/chainstate.h"
#include "common/logcapture.h"
#include "chain/blockfile.h"
#include "chain/chainlocator.h"

#include <gtest/gtest.h>

using namespace nettest;

class BlockServeTest : public PeerTest
{
protected:
    CPeerNode* pnode = nullptr;

    // The range end is exclusive: 1 to 91 imports heights 1 to 90, which makes Hash(90) the tip
    // the tests expect. The side branch is not imported here; a test that needs its blocks
    // presents them itself.
    void SetUp() override
    {
        PeerTest::SetUp();
        ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
        pnode = AddConnectedPeer("198.51.100.1");
    }

    // One full round trip on the shared peer. The sending pass must come before TakeSent, or
    // answers that are only queued as inventory, such as those to "getblocks", would be missing
    // from the result.
    std::vector<CWireMessage> Exchange(const std::string& strCommand, const std::vector<unsigned char>& vch)
    {
        Deliver(pnode, strCommand, vch);
        HandleReceived(pnode);
        SendPass(pnode, false);
        return TakeSent(pnode);
    }

    // Also serves for "getheaders", whose payload has the same layout: a locator followed by a
    // stop hash. A null stop hash sets no stop.
    static std::vector<unsigned char> GetBlocks(const std::vector<uint256>& vHave, const uint256& hashStop)
    {
        return Payload(60003, CChainLocator(vHave), hashStop);
    }

    // Joins the entries of successive "inv" messages in the order sent and passes over other
    // commands, so a test need not know how the announcements were split.
    static std::vector<uint256> InvHashes(const std::vector<CWireMessage>& v)
    {
        std::vector<uint256> vHashes;
        for (const CWireMessage& msg : v) {
            if (msg.strCommand != "inv") continue;
            std::vector<CInv> vInv;
            CDataStream ss = msg.Stream();
            ss >> vInv;
            for (const CInv& inv : vInv)
                vHashes.push_back(inv.hashItem);
        }
        return vHashes;
    }

    // The index into vMain is the block's height, so an expected range can be written as plain
    // heights.
    uint256 Hash(int nHeight) const { return vMain[nHeight].block.GetHash(); }
};

TEST_F(BlockServeTest, GetblocksAnnouncesTheMainChainAfterTheForkPoint)
{
    // An empty locator, and one of unknown hashes, start after the genesis block.
    std::vector<uint256> vHashes = InvHashes(Exchange("getblocks", GetBlocks({}, uint256())));
    ASSERT_EQ(vHashes.size(), 90u);
    EXPECT_EQ(vHashes.front(), Hash(1));
    EXPECT_EQ(vHashes.back(), Hash(90));
    // The known set filters what was announced already; a fresh peer sees the same answer.
    CPeerNode* pfresh = AddConnectedPeer("198.51.100.2");
    Deliver(pfresh, "getblocks", GetBlocks({uint256(12345)}, uint256()));
    HandleReceived(pfresh);
    SendPass(pfresh, false);
    EXPECT_EQ(InvHashes(TakeSent(pfresh)).size(), 90u);

    // From a block of the side branch the fork point is found further down the locator; the stop
    // block itself is not announced.
    CPeerNode* pthird = AddConnectedPeer("198.51.100.3");
    // The first locator entry is not on the main chain, so the match is height 85. Announcing
    // starts one above it and ends before the stop at 88, leaving 86 and 87.
    Deliver(pthird, "getblocks", GetBlocks({vSide[2].block.GetHash(), Hash(85)}, Hash(88)));
    HandleReceived(pthird);
    SendPass(pthird, false);
    EXPECT_EQ(InvHashes(TakeSent(pthird)), (std::vector<uint256>{Hash(86), Hash(87)}));
}

TEST_F(BlockServeTest, GetheadersWithAnEmptyLocatorAnswersTheStopHeaderAlone)
{
    std::vector<CWireMessage> v = Exchange("getheaders", GetBlocks({}, Hash(40)));
    ASSERT_EQ(Commands(v), std::vector<std::string>{"headers"});
    // One byte counts the headers; the single entry is an 80-byte header plus a zero transaction
    // count, which is why it can be read back as a CBlock.
    EXPECT_EQ(v[0].vchPayload.size(), 1u + 81);
    std::vector<CBlock> vHeaders;
    CDataStream ss = v[0].Stream();
    ss >> vHeaders;
    ASSERT_EQ(vHeaders.size(), 1u);
    EXPECT_EQ(vHeaders[0].GetHash(), Hash(40));
    EXPECT_TRUE(Exchange("getheaders", GetBlocks({}, uint256(77))).empty()) << "unknown stop hash";
    // Unlike "getblocks", the stop block is included: from 80 up to 83 gives the headers 81, 82
    // and 83.
    v = Exchange("getheaders", GetBlocks({Hash(80)}, Hash(83)));
    ss = v.at(0).Stream();
    ss >> vHeaders;
    ASSERT_EQ(vHeaders.size(), 3u);
    EXPECT_EQ(vHeaders.back().GetHash(), Hash(83));
}

TEST_F(BlockServeTest, AnnouncedBlocksAreRequestedOrCaughtUpOn)
{
    // A known last block: getblocks from it, once; the same "inv" again sends nothing more.
    const std::vector<unsigned char> vchInv = Payload(60003, std::vector<CInv>{CInv(INV_TYPE_BLOCK, Hash(50))});
    std::vector<CWireMessage> v = Exchange("inv", vchInv);
    ASSERT_EQ(Commands(v), std::vector<std::string>{"getblocks"});
    EXPECT_TRUE(Exchange("inv", vchInv).empty());

    // An unknown block is asked for with "getdata".
    v = Exchange("inv", Payload(60003, std::vector<CInv>{CInv(INV_TYPE_BLOCK, vSide[4].block.GetHash())}));
    ASSERT_EQ(Commands(v), std::vector<std::string>{"getdata"});

    // An orphan already held: getblocks from the tip up to the oldest orphan of its chain.
    ASSERT_TRUE(Process(vSide[4].block));
    ASSERT_TRUE(Process(vSide[3].block));
    v = Exchange("inv", Payload(60003, std::vector<CInv>{CInv(INV_TYPE_BLOCK, vSide[4].block.GetHash())}));
    ASSERT_EQ(Commands(v), std::vector<std::string>{"getblocks"});
    CDataStream ss = v[0].Stream();
    CChainLocator locator;
    uint256 hashStop;
    ss >> locator >> hashStop;
    EXPECT_EQ(locator.vHave.front(), Hash(90));
    EXPECT_EQ(hashStop, vSide[3].block.GetHash());
}

TEST_F(BlockServeTest, TooManyEntriesAreRefused)
{
    const std::vector<CInv> vInv(50001, CInv(INV_TYPE_TX, uint256(1)));
    for (const char* pszCommand : {"inv", "getdata"}) {
        Deliver(pnode, pszCommand, Payload(60003, vInv));
        const std::string strLog = CaptureDebugLog([&] { HandleReceived(pnode); });
        EXPECT_NE(strLog.find(std::string("ERROR: message ") + pszCommand + " size() = 50001\n"), std::string::npos);
    }
    // The score is the sum over both refused messages. The empty request map shows that the
    // oversized "inv" was dropped whole, with none of its entries scheduled.
    EXPECT_EQ(pnode->nBanScore, 40);
    EXPECT_TRUE(pnode->mapInvRequestTimes.empty());
}

TEST_F(BlockServeTest, ManyCopiesOfABlockNeverGrowTheSendBufferPastItsLimit)
{
    // The argument has to be set before ReadNetOptions reads it, and takes effect only through
    // SetNetOptions.
    mapArgValues["-maxsendbuffer"] = "5"; // 5000 bytes
    SetNetOptions(ReadNetOptions());
    const CBlock& block = vMain[60].block;
    // The message header takes 24 bytes. One whole block message must fit under the limit, or the
    // later size check would prove nothing about serving.
    const size_t nMessage = 24 + SerializedSize(block, SERIAL_NETWORK, 60003);
    ASSERT_LT(nMessage, 5000u);
    const std::vector<CInv> vInv(300, CInv(INV_TYPE_BLOCK, block.GetHash()));
    Deliver(pnode, "getdata", Payload(60003, vInv));
    Deliver(pnode, "ping", Payload(60003, uint64_t(9)));
    size_t nBlocks = 0;
    std::vector<std::string> vAfterBlocks;
    // Stops once all 300 blocks and something after them have arrived. One block per round would
    // need about 300 rounds, so the cap of 400 leaves room and still ends the loop if serving
    // stalls.
    for (int nRound = 0; nRound < 400 && (nBlocks < 300 || vAfterBlocks.empty()); nRound++) {
        HandleReceived(pnode);
        size_t nQueued;
        {
            LOCK(pnode->cs_vSend);
            nQueued = pnode->vSend.size();
        }
        // Measured before TakeSent empties the queue, when it is at its fullest; the emptying then
        // makes room for the next round's blocks.
        ASSERT_LE(nQueued, 5000u);
        for (const CWireMessage& msg : TakeSent(pnode)) {
            if (msg.strCommand == "block")
                nBlocks++;
            else
                vAfterBlocks.push_back(msg.strCommand);
            if (msg.strCommand == "pong") {
                EXPECT_EQ(nBlocks, 300u) << "the ping waits for the blocks asked before it";
            }
        }
    }
    EXPECT_EQ(nBlocks, 300u);
    EXPECT_EQ(vAfterBlocks, std::vector<std::string>{"pong"});
}

TEST_F(BlockServeTest, ABlockThatCannotBeReadIsSkipped)
{
    // Overwrite the stored block's bytes: its hash no longer matches.
    const CBlockIndexEntry* pindex = Entry(vMain[30]);
    // Four bytes in, past the version field, the patch falls in the previous-block hash. The
    // length and layout stay intact, so only the hash check can notice it.
    nodetest::PatchFile(GetBlockFilePath(pindex->nFile), pindex->nBlockPos + 4, {0xff, 0xff, 0xff, 0xff});
    Deliver(pnode, "getdata",
            Payload(60003, std::vector<CInv>{CInv(INV_TYPE_BLOCK, Hash(30)), CInv(INV_TYPE_BLOCK, Hash(31))}));
    const std::string strLog = CaptureDebugLog([&] { HandleReceived(pnode); });
    EXPECT_NE(strLog.find("cannot read block " + Hash(30).ToHexPrefix(20)), std::string::npos);
    std::vector<CWireMessage> v = TakeSent(pnode);
    // Only block 31 arrives: a failed read costs its own entry, not the rest of the request.
    ASSERT_EQ(Commands(v), std::vector<std::string>{"block"});
    CBlock block;
    CDataStream ss = v[0].Stream();
    ss >> block;
    EXPECT_EQ(block.GetHash(), Hash(31));
}

TEST_F(BlockServeTest, ABlockRefusedForMisbehaviourCostsItsSenderThePoints)
{
    Deliver(pnode, "block", Payload(60003, mapBad.at("bad-tx").block));
    HandleReceived(pnode);
    EXPECT_EQ(pnode->nBanScore, 10);
    // Too little work since the last checkpoint is scored by the chain itself, through the hooks.
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
}

TEST_F(BlockServeTest, TheContinueBlockIsFollowedByAnAnnouncementOfTheTip)
{
    {
        // The field is guarded by cs_vRecv. Setting it directly puts the peer in the state of
        // waiting for a continuation without a long "getblocks" exchange first.
        LOCK(pnode->cs_vRecv);
        pnode->hashGetBlocksContinue = Hash(50);
    }
    Deliver(pnode, "getdata", Payload(60003, std::vector<CInv>{CInv(INV_TYPE_BLOCK, Hash(50))}));
    HandleReceived(pnode);
    std::vector<CWireMessage> v = TakeSent(pnode);
    // No sending pass runs here, so the "inv" comes straight from serving the block and follows it
    // in order. The mark is then cleared, so it triggers a single announcement.
    EXPECT_EQ(Commands(v), (std::vector<std::string>{"block", "inv"}));
    EXPECT_EQ(InvHashes(v), std::vector<uint256>{Hash(90)});
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_vRecv, pnode->hashGetBlocksContinue.IsNull()));
}

TEST_F(BlockServeTest, OnePassServesABoundedNumberOfEntriesAndTheRestInLaterPasses)
{
    const CBlock& block = vMain[60].block;
    // Three full passes and a remainder of 7, so both the bound and the carrying over of
    // unfinished entries show in the counts.
    const size_t nEntries = 3 * MAX_GETDATA_SERVED_PER_PASS + 7;
    Deliver(pnode, "getdata", Payload(60003, std::vector<CInv>(nEntries, CInv(INV_TYPE_BLOCK, block.GetHash()))));
    Deliver(pnode, "ping", Payload(60003, uint64_t(9)));
    std::vector<size_t> vBlocksPerPass;
    bool fPong = false;
    for (int nPass = 0; nPass < 20 && !fPong; nPass++) {
        HandleReceived(pnode);
        size_t nBlocks = 0;
        for (const CWireMessage& msg : TakeSent(pnode)) {
            if (msg.strCommand == "block") nBlocks++;
            if (msg.strCommand == "pong") fPong = true;
        }
        vBlocksPerPass.push_back(nBlocks);
    }
    const size_t nBound = MAX_GETDATA_SERVED_PER_PASS;
    // Exactly four entries also means the pong came in the same pass as the last 7 blocks; a pong
    // in a pass of its own would add a trailing 0.
    EXPECT_EQ(vBlocksPerPass, (std::vector<size_t>{nBound, nBound, nBound, 7}));
    EXPECT_TRUE(fPong) << "the ping is answered after the blocks asked before it";
}
