// The built-in miner: CheckMinedBlock's refusals, the thread count that SetGenerateState starts,
// and the one test that mines: every core, with a peer connected over loopback, until the chain
// takes a block (at an easier proof-of-work limit, so that a machine with every core busy finds
// one soon too; the process tests mine at the test network's own).

#include "common/chainread.h"
#include "mining/miningtestenv.h"

#include "common/logcapture.h"
#include "common/walletreads.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "crypto/bignum.h"
#include "mining/blocktemplate.h"
#include "mining/extranonce.h"
#include "mining/hashmeter.h"
#include "mining/minedblock.h"
#include "mining/miner.h"
#include "net/netstate.h"
#include "util/args.h"
#include "wallet/reservekey.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace miningtest;

namespace {

class MinerTest : public MiningTest
{
protected:
    int hListen = -1;
    int hClient = -1;

    const CBigNum bnPowLimitBefore = bnPowLimit;

    void TearDown() override
    {
        StopMiners();
        bnPowLimit = bnPowLimitBefore;
        mapArgValues.erase("-genproclimit");
        SetMinerProcessorCountForTest(0);
        SetMinerPassNoncesForTest(0);
        MiningTest::TearDown();
        if (hClient >= 0) close(hClient);
        if (hListen >= 0) close(hListen);
    }

    void StopMiners()
    {
        SetGenerateState(false, pwallet.get());
        for (int i = 0; i < 600 && GetMinerThreadCount() > 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(GetMinerThreadCount(), 0);
    }

    // A peer on a real loopback connection (an ephemeral port), listed in vNodes.
    void ConnectLoopbackPeer()
    {
        hListen = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(hListen, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ASSERT_EQ(bind(hListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(listen(hListen, 1), 0);
        socklen_t nLen = sizeof(addr);
        ASSERT_EQ(getsockname(hListen, reinterpret_cast<sockaddr*>(&addr), &nLen), 0);
        hClient = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(connect(hClient, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        const int hAccepted = accept(hListen, nullptr, nullptr);
        ASSERT_GE(hAccepted, 0);
        CService service;
        ppeer = std::make_unique<CPeerNode>(hAccepted, CPeerAddress(service, 1), "127.0.0.1:1", true);
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(ppeer.get());
    }
};

} // namespace

// A hash above the target: false and no line; a block whose tip has moved on: the stale line and
// the key stays reserved (the pool still lacks it).
TEST_F(MinerTest, CheckMinedBlockRefusals)
{
    CReserveKey reservekey(pwallet.get());
    std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
    ASSERT_TRUE(pblock);
    uint32_t nExtraNonce = 0;
    AdvanceExtraNonce(*pblock, UNDER_CS_MAIN(ChainState().pindexTip), nExtraNonce);
    const size_t nPoolBefore = wallettest::WalletPoolSize(*pwallet);

    CBlock blockHard = *pblock;
    blockHard.nBits = 0x03000001; // a target of 1: no hash meets it
    std::string strLog =
        CaptureDebugLog([&] { EXPECT_FALSE(CheckMinedBlock(blockHard, pwallet.get(), reservekey)); });
    EXPECT_EQ(strLog, "");

    // A block on the tip's parent that meets its target: a target near 2^255, which about every
    // second hash meets.
    CBlock blockStale = *pblock;
    blockStale.hashPrevBlock = UNDER_CS_MAIN(ChainState().pindexTip->pprev->GetBlockHash());
    blockStale.nBits = 0x207fffff;
    const uint256 hashTarget = CBigNum().SetCompactBits(blockStale.nBits).GetUint256();
    while (blockStale.GetPoWHash() > hashTarget)
        blockStale.nNonce++;
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(CheckMinedBlock(blockStale, pwallet.get(), reservekey)); });
    EXPECT_NE(strLog.find("ERROR: TalvernMiner : generated block is stale\n"), std::string::npos);
    EXPECT_EQ(wallettest::WalletPoolSize(*pwallet), nPoolBefore);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
}

TEST_F(MinerTest, ThreadCountFollowsTheLimit)
{
    // A limit of 0 switches mining off and starts nothing, whatever the processors.
    nTemplateBlockSize = 0; // a test run before in the same program may have built a template
    SetMinerProcessorCountForTest(4);
    mapArgValues["-genproclimit"] = "0";
    std::string strLog = CaptureDebugLog([&] { SetGenerateState(true, pwallet.get()); });
    EXPECT_FALSE(fGenerateBlocks);
    EXPECT_NE(strLog.find("Starting 0 TalvernMiner threads\n"), std::string::npos);
    EXPECT_EQ(GetMinerThreadCount(), 0);

    // Without a peer the threads wait and build nothing; a limit of 2 on 4 processors starts 2.
    mapArgValues["-genproclimit"] = "2";
    strLog = CaptureDebugLog([&] { SetGenerateState(true, pwallet.get()); });
    EXPECT_NE(strLog.find("4 processors\n"), std::string::npos);
    EXPECT_NE(strLog.find("Starting 2 TalvernMiner threads\n"), std::string::npos);
    for (int i = 0; i < 100 && GetMinerThreadCount() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(GetMinerThreadCount(), 2);
    // A second call once they run starts none.
    strLog = CaptureDebugLog([&] { SetGenerateState(true, pwallet.get()); });
    EXPECT_NE(strLog.find("Starting 0 TalvernMiner threads\n"), std::string::npos);
    EXPECT_EQ(nTemplateBlockSize.load(), 0u);
}

// Surplus threads end one by one: lowering the limit from 3 to 1 while the threads hash (passes of
// one nonce, so that they test the limit all the time) ends exactly two of them, over many rounds.
// Before, two threads could both see themselves as surplus and leave none running.
TEST_F(MinerTest, LoweringTheLimitEndsOnlyTheSurplusThreads)
{
    ConnectLoopbackPeer();
    SetMinerPassNoncesForTest(1);
    SetMinerProcessorCountForTest(4);
    const auto WaitForThreads = [](auto fDone) {
        for (int i = 0; i < 3000 && !fDone(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fDone();
    };

    const std::string strLog = CaptureDebugLog([&] {
        for (int nRound = 0; nRound < 40; nRound++) {
            mapArgValues["-genproclimit"] = "3";
            SetGenerateState(true, pwallet.get());
            ASSERT_TRUE(WaitForThreads([] { return GetMinerThreadCount() == 3; })) << "round " << nRound;
            mapArgValues["-genproclimit"] = "1";
            SetGenerateState(true, pwallet.get());
            ASSERT_TRUE(WaitForThreads([] { return GetMinerThreadCount() <= 1; })) << "round " << nRound;
            EXPECT_EQ(GetMinerThreadCount(), 1) << "round " << nRound;
        }
    });
    EXPECT_EQ(strLog.find("exiting, 0 threads remaining"), std::string::npos);
    SetMinerPassNoncesForTest(0);
}

// The only test that mines: all cores, the minimum difficulty (a block more than two minutes after
// its parent may claim it, on the test network), a peer on loopback and a tip that is recent by
// the overridden clock, so that the node is not in its initial download. The limit is eased to
// about a thousand hashes a block: at the network's own (a million hashes) a machine with every
// core busy took more than five minutes.
TEST_F(MinerTest, MinesABlockTheChainAccepts)
{
    bnPowLimit = CBigNum(~uint256(0) >> 10);
    const uint256 hashTip = UNDER_CS_MAIN(ChainState().hashBestChain);
    SetTimeOverride(vMain[90].block.GetBlockTime() + 200);
    ConnectLoopbackPeer();

    SetGenerateState(true, pwallet.get());
    // The miner's thread moves the tip under cs_main: read it under the lock too.
    auto BestHeight = [] {
        LOCK(ChainState().cs_main);
        return ChainState().nBestHeight;
    };
    for (int i = 0; i < 3000 && BestHeight() == 90; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StopMiners();

    ASSERT_GE(UNDER_CS_MAIN(ChainState().nBestHeight), 91);
    const CBlockIndexEntry* pindex = UNDER_CS_MAIN(ChainState().pindexTip);
    while (pindex->nHeight > 91)
        pindex = pindex->pprev;
    EXPECT_EQ(pindex->pprev->GetBlockHash(), hashTip);
    CBlock block;
    ASSERT_TRUE(ReadBlockFromDisk(block, pindex));
    EXPECT_LE(block.GetPoWHash(), CBigNum().SetCompactBits(block.nBits).GetUint256());
    // The coinbase pays to a key of the wallet, kept for good.
    const CScript& scriptPubKey = block.vtx[0].vout[0].scriptPubKey;
    ASSERT_GT(scriptPubKey.size(), 2u);
    const CPublicKey vchPubKey(scriptPubKey.begin() + 1, scriptPubKey.end() - 1);
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(vchPubKey)));
    // The coinbase's input script starts with a push of the block time.
    const CScript& scriptSig = block.vtx[0].vin[0].scriptSig;
    ASSERT_GE(scriptSig.size(), 5u);
    EXPECT_EQ(scriptSig[0], 4);
    uint32_t nTime;
    std::memcpy(&nTime, &scriptSig[1], 4);
    EXPECT_LE(nTime, block.nTime);
}
