// Which peers the block download asks, with the clock override standing in for the time a
// silent peer is waited for.
#include "net/peertestenv.h"

#include "common/logcapture.h"
#include "net/blocksync.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nettest;

namespace {

class BlockDownloadTest : public PeerTest
{
protected:
    int64_t nNow = 0;

    void SetUp() override
    {
        PeerTest::SetUp();
        nNow = GetUnixTime();
        SetTimeOverride(nNow);
    }

    void TearDown() override
    {
        SetTimeOverride(0);
        PeerTest::TearDown();
    }

    static bool AskedForBlocks(CPeerNode* pnode)
    {
        const std::vector<std::string> v = Commands(TakeSent(pnode));
        return std::find(v.begin(), v.end(), "getblocks") != v.end();
    }

    // A full node that connected to this one and showed nHeight blocks; whether it was asked for
    // blocks in its handshake.
    CPeerNode* Connect(const char* pszAddress, int nHeight, bool& fAsked)
    {
        CPeerNode* pnode = AddPeer(PeerAddress(pszAddress, 33112), true);
        Deliver(pnode, "version",
                VersionPayload(60003, PeerAddress("203.0.113.1", 33112), pnode->addrPeer, 77, nHeight));
        Deliver(pnode, "verack");
        CaptureDebugLog([&] { HandleReceived(pnode); });
        EXPECT_TRUE(pnode->fVersionDone);
        fAsked = AskedForBlocks(pnode);
        return pnode;
    }

    // One sending pass over every peer, in the order of vNodes; the peers asked for blocks in it.
    std::vector<CPeerNode*> PassAt(int64_t nSecondsLater, std::string* pstrLog = nullptr)
    {
        SetTimeOverride(nNow + nSecondsLater);
        std::vector<CPeerNode*> vAsked;
        const std::string strLog = CaptureDebugLog([&] {
            for (const std::unique_ptr<CPeerNode>& p : vPeers) {
                SendPass(p.get(), false);
                if (AskedForBlocks(p.get())) vAsked.push_back(p.get());
            }
        });
        if (pstrLog) *pstrLog = strLog;
        return vAsked;
    }
};

} // namespace

TEST_F(BlockDownloadTest, WhenTheAskedPeerStallsThePeerAskedLongestAgoThatShowsMoreBlocksIsNext)
{
    LOCK(ChainState().cs_main);
    ASSERT_EQ(ChainState().nBestHeight, 0);
    bool fAsked = false;
    CPeerNode* pfirst = Connect("198.51.100.1", 5, fAsked);
    EXPECT_TRUE(fAsked) << "the first peer";
    CPeerNode* psecond = Connect("198.51.100.2", 5, fAsked);
    EXPECT_FALSE(fAsked) << "the first one has not had its time yet";
    CPeerNode* pthird = Connect("198.51.100.3", 5, fAsked);
    EXPECT_FALSE(fAsked);
    Connect("198.51.100.4", 0, fAsked);
    EXPECT_FALSE(fAsked) << "a peer without more blocks";

    EXPECT_TRUE(PassAt(0).empty());
    EXPECT_TRUE(PassAt(BLOCK_DOWNLOAD_STALL_SECONDS - 1).empty());
    std::string strLog;
    EXPECT_EQ(PassAt(BLOCK_DOWNLOAD_STALL_SECONDS, &strLog), std::vector<CPeerNode*>{psecond});
    EXPECT_NE(
        strLog.find("no block from the peer asked for blocks in 20 seconds, asking 198.51.100.2:33112\n"),
        std::string::npos)
        << strLog;
    EXPECT_TRUE(PassAt(2 * BLOCK_DOWNLOAD_STALL_SECONDS - 1).empty());
    // The third was never asked: it goes before the first, asked longest ago.
    EXPECT_EQ(PassAt(2 * BLOCK_DOWNLOAD_STALL_SECONDS), std::vector<CPeerNode*>{pthird});
    EXPECT_FALSE(pfirst->fDisconnectRequested) << "a slow peer stays";
}

TEST_F(BlockDownloadTest, APeerWithMoreBlocksIsAskedAtOnceWhenThePeerAskedBeforeHasNoMore)
{
    LOCK(ChainState().cs_main);
    ASSERT_EQ(ChainState().nBestHeight, 0);
    bool fAsked = false;
    // The first peer is asked whatever it shows, by the rule for the first handshake.
    Connect("198.51.100.1", 0, fAsked);
    EXPECT_TRUE(fAsked);
    // A later one that has more (a neighbour back with a longer branch) is asked in its handshake.
    Connect("198.51.100.2", 3, fAsked);
    EXPECT_TRUE(fAsked);
    // While that one is within its time, the next waits.
    CPeerNode* pthird = Connect("198.51.100.3", 3, fAsked);
    EXPECT_FALSE(fAsked);
    EXPECT_EQ(PassAt(BLOCK_DOWNLOAD_STALL_SECONDS), std::vector<CPeerNode*>{pthird});
}
