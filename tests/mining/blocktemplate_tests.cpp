// Block templates on the fixture chain: the empty-pool template, the order of pool transactions by
// priority with children after their parents, the fee floor, finality, and the coinbase script of
// the extra nonce.

#include "common/chainread.h"
#include "mining/miningtestenv.h"

#include "chain/chainstate.h"
#include "chain/difficulty.h"
#include "chain/reward.h"
#include "mining/blocktemplate.h"
#include "mining/blocktime.h"
#include "mining/extranonce.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"
#include "util/version.h"
#include "wallet/reservekey.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace miningtest;

namespace {

class BlockTemplateTest : public MiningTest
{
};

std::vector<uint256> TxHashes(const CBlock& block)
{
    std::vector<uint256> v;
    for (size_t i = 1; i < block.vtx.size(); i++)
        v.push_back(block.vtx[i].GetHash());
    return v;
}

double PriorityOf(const CTransaction& tx, const std::vector<std::pair<int64_t, int>>& vInputs)
{
    double d = 0;
    for (const auto& input : vInputs)
        d += static_cast<double>(input.first) * input.second;
    return d / SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
}

} // namespace

TEST_F(BlockTemplateTest, EmptyPoolGivesTheCoinbaseAlone)
{
    CReserveKey reservekey(pwallet.get());
    std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
    ASSERT_TRUE(pblock);

    EXPECT_EQ(pblock->vtx.size(), 1u);
    EXPECT_EQ(nTemplateBlockTx.load(), 0u);
    EXPECT_EQ(nTemplateBlockSize.load(), 1000u);
    EXPECT_EQ(pblock->hashPrevBlock, UNDER_CS_MAIN(ChainState().hashBestChain));
    EXPECT_EQ(pblock->nVersion, 1);
    EXPECT_EQ(pblock->nNonce, 0u);
    EXPECT_EQ(pblock->nBits, GetNextWorkRequired(UNDER_CS_MAIN(ChainState().pindexTip), pblock.get()));
    EXPECT_EQ(pblock->hashMerkleRoot, pblock->BuildMerkleTree());
    EXPECT_GT(static_cast<int64_t>(pblock->nTime),
              MedianPastBlockTime(UNDER_CS_MAIN(ChainState().pindexTip)));

    const CTransaction& coinbase = pblock->vtx[0];
    ASSERT_TRUE(coinbase.IsCoinbase());
    EXPECT_TRUE(coinbase.vin[0].scriptSig.empty());
    EXPECT_EQ(coinbase.vout[0].nValue, ComputeBlockReward(91, 0, UNDER_CS_MAIN(ChainState().hashBestChain)));
    // Paid to the reserved key: a push of the key, then OP_CHECKSIG.
    const CPublicKey vchPubKey = reservekey.GetReservedKey();
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(vchPubKey)));
    EXPECT_EQ(coinbase.vout[0].scriptPubKey, CScript() << vchPubKey << OP_CHECKSIG);
}

// Pool transactions come by priority (value times confirmations over size); a child spending a
// pool parent comes after it; a transaction below its fee floor is left out, and its child with it;
// a transaction that is not final yet is left out; a child whose parent is nowhere never enters.
TEST_F(BlockTemplateTest, OrderByPriorityChildrenAfterParentsAndFeeFloor)
{
    const int64_t COIN = 100000000;
    // Old coins (heights 3 and 4, 88 and 87 confirmations) and a young one (height 50).
    CTransaction txOld = Spend({{Coinbase(3), 0}, {Coinbase(4), 0}}, COIN);
    CTransaction txYoung = Spend({{Coinbase(50), 0}}, COIN);
    CTransaction txChild = Spend({{txYoung, 0}}, COIN);
    // Pays nothing although its outputs are below one coin each: below its floor.
    const int64_t nValue7 = Coinbase(7).vout[0].nValue;
    CTransaction txCheap = SpendTo({{Coinbase(7), 0}}, {nValue7 - COIN / 2, COIN / 2});
    CTransaction txCheapChild = Spend({{txCheap, 0}}, 0);
    // Locked until height 1000 and not final by its sequence.
    CTransaction txLocked = Spend({{Coinbase(8), 0}}, COIN, 1, 1000, 0);
    // Spends an output of a transaction that no chain or pool holds.
    CTransaction txLost;
    txLost.vin.emplace_back(uint256(12345), 0);
    txLost.vout.emplace_back(COIN, PayToK0());
    CTransaction txLostChild = Spend({{txLost, 0}}, 0);

    for (const CTransaction* ptx :
         {&txOld, &txYoung, &txChild, &txCheap, &txCheapChild, &txLocked, &txLost, &txLostChild})
        AddToPool(*ptx);

    CReserveKey reservekey(pwallet.get());
    std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
    ASSERT_TRUE(pblock);

    const double dOld =
        PriorityOf(txOld, {{Coinbase(3).vout[0].nValue, 88}, {Coinbase(4).vout[0].nValue, 87}});
    const double dYoung = PriorityOf(txYoung, {{Coinbase(50).vout[0].nValue, 41}});
    std::vector<uint256> vExpected;
    if (dOld >= dYoung)
        vExpected = {txOld.GetHash(), txYoung.GetHash(), txChild.GetHash()};
    else
        vExpected = {txYoung.GetHash(), txOld.GetHash(), txChild.GetHash()};
    EXPECT_EQ(TxHashes(*pblock), vExpected);

    EXPECT_EQ(nTemplateBlockTx.load(), 3u);
    uint64_t nSize = 1000;
    for (size_t i = 1; i < pblock->vtx.size(); i++)
        nSize += SerializedSize(pblock->vtx[i], SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    EXPECT_EQ(nTemplateBlockSize.load(), nSize);
    // The coinbase claims the reward and the three fees.
    EXPECT_EQ(pblock->vtx[0].vout[0].nValue,
              ComputeBlockReward(91, 3 * COIN, UNDER_CS_MAIN(ChainState().hashBestChain)));
    EXPECT_EQ(pblock->hashMerkleRoot, pblock->BuildMerkleTree());
}

// Equal priorities keep the order of entry: pool transactions by ascending hash.
TEST_F(BlockTemplateTest, EqualPrioritiesInHashOrder)
{
    // Zero-priority spends: pool children of one parent, all paying a fee.
    const int64_t COIN = 100000000;
    CTransaction txParent = Spend({{Coinbase(3), 0}}, COIN, 3);
    std::vector<CTransaction> vChildren;
    for (unsigned int n = 0; n < 3; n++)
        vChildren.push_back(Spend({{txParent, n}}, COIN));
    AddToPool(txParent);
    for (const CTransaction& tx : vChildren)
        AddToPool(tx);

    CReserveKey reservekey(pwallet.get());
    std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
    ASSERT_TRUE(pblock);
    std::vector<uint256> vChildHashes;
    for (const CTransaction& tx : vChildren)
        vChildHashes.push_back(tx.GetHash());
    std::sort(vChildHashes.begin(), vChildHashes.end());
    std::vector<uint256> vExpected{txParent.GetHash()};
    vExpected.insert(vExpected.end(), vChildHashes.begin(), vChildHashes.end());
    EXPECT_EQ(TxHashes(*pblock), vExpected);
}

TEST_F(BlockTemplateTest, ExtraNonceScriptsAndTheSharedReset)
{
    // The script bytes for a time and extra nonce.
    struct Case
    {
        uint32_t nTime, nExtraNonce;
        const char* pszHex;
    };
    for (const Case& c : {Case{0x52c01d5e, 1, "045e1dc0520101062f503253482f"},
                          Case{0x52c01d5e, 2, "045e1dc0520102062f503253482f"},
                          Case{0x52c01d5e, 128, "045e1dc052028000062f503253482f"},
                          Case{0x80000000, 0x12345678,
                               "050000008000047856341206"
                               "2f503253482f"}}) {
        const CScript script = MakeCoinbaseScript(c.nTime, c.nExtraNonce);
        EXPECT_EQ(BytesToHex(script.begin(), script.end()), c.pszHex) << c.nExtraNonce;
        EXPECT_LE(script.size(), 100u);
    }

    CReserveKey reservekey(pwallet.get());
    std::unique_ptr<CBlock> pblock = CreateNewBlock(reservekey);
    ASSERT_TRUE(pblock);
    pblock->nTime = 0x52c01d5e;

    // A previous block met for the first time resets the counter of the caller that meets it;
    // another caller with the same previous block keeps counting.
    uint32_t nFirst = 41, nSecond = 7;
    pblock->hashPrevBlock = uint256(777);
    AdvanceExtraNonce(*pblock, UNDER_CS_MAIN(ChainState().pindexTip), nFirst);
    EXPECT_EQ(nFirst, 1u);
    AdvanceExtraNonce(*pblock, UNDER_CS_MAIN(ChainState().pindexTip), nSecond);
    EXPECT_EQ(nSecond, 8u);
    AdvanceExtraNonce(*pblock, UNDER_CS_MAIN(ChainState().pindexTip), nFirst);
    EXPECT_EQ(nFirst, 2u);
    EXPECT_EQ(BytesToHex(pblock->vtx[0].vin[0].scriptSig.begin(), pblock->vtx[0].vin[0].scriptSig.end()),
              "045e1dc0520102062f503253482f");
    EXPECT_EQ(pblock->hashMerkleRoot, pblock->BuildMerkleTree());
}

TEST_F(BlockTemplateTest, RefreshBlockTimeNeverGoesBelowTheMedianPast)
{
    CBlock block;
    // A network time far before the chain: the time becomes median time past + 1.
    SetTimeOverride(1000);
    RefreshBlockTime(block, UNDER_CS_MAIN(ChainState().pindexTip));
    EXPECT_EQ(static_cast<int64_t>(block.nTime),
              MedianPastBlockTime(UNDER_CS_MAIN(ChainState().pindexTip)) + 1);
    SetTimeOverride(vMain[90].block.GetBlockTime() + 500);
    RefreshBlockTime(block, UNDER_CS_MAIN(ChainState().pindexTip));
    EXPECT_EQ(static_cast<int64_t>(block.nTime), vMain[90].block.GetBlockTime() + 500);
}
