#include "chain/chainparams.h"
#include "chain/genesis.h"
#include "crypto/bignum.h"
#include "util/network.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Puts the network parameters back as they were, so that no other test sees the switch.
class ChainParamsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::memcpy(savedMagic, pchMessageMagic, 4);
        savedGenesis = hashGenesisBlock;
        fTestNetwork = false;
    }
    void TearDown() override
    {
        std::memcpy(pchMessageMagic, savedMagic, 4);
        hashGenesisBlock = savedGenesis;
        fTestNetwork = false;
    }

    unsigned char savedMagic[4];
    uint256 savedGenesis;
};

std::vector<unsigned char> Magic()
{
    return std::vector<unsigned char>(pchMessageMagic, pchMessageMagic + 4);
}

} // namespace

TEST_F(ChainParamsTest, NetworkConstants)
{
    EXPECT_EQ((std::vector<unsigned char>{0xc0, 0xc0, 0xc0, 0xc0}),
              std::vector<unsigned char>(MAIN_MESSAGE_MAGIC, MAIN_MESSAGE_MAGIC + 4));
    EXPECT_EQ((std::vector<unsigned char>{0xfc, 0xc1, 0xb7, 0xdc}),
              std::vector<unsigned char>(TEST_MESSAGE_MAGIC, TEST_MESSAGE_MAGIC + 4));
    // The same genesis hash on both networks.
    EXPECT_EQ("ed5af2b2ed78e98d04d186d93016066f79c8a0f0d507081c2ebc6166ff6bc4b1", hashGenesisBlock.ToHex());
    EXPECT_EQ("Solvenar Signed Message:\n", strSignedMessageMagic);
    EXPECT_TRUE(scriptCoinbaseFlags.empty());
}

TEST_F(ChainParamsTest, PowLimitIsTwoTo236MinusOne)
{
    CBigNum bnExpected = (CBigNum(1) << 236) - 1;
    EXPECT_EQ(bnExpected, bnPowLimit);
    EXPECT_EQ(0x1e0fffffu, bnPowLimit.GetCompactBits());
    // The compact form keeps only three bytes, so it decodes to a little less than the limit.
    CBigNum bnDecoded;
    bnDecoded.SetCompactBits(0x1e0fffff);
    EXPECT_EQ(CBigNum(0x0fffff) << 216, bnDecoded);
    EXPECT_LT(bnDecoded, bnPowLimit);
}

TEST_F(ChainParamsTest, BothNetworksStartFromTheGenesisBlockTheyBuild)
{
    const uint256 hashBuilt = BuildGenesisBlock().GetHash();
    EXPECT_EQ(hashGenesisBlock, hashBuilt);

    SelectTestNetworkParams();
    EXPECT_EQ((std::vector<unsigned char>{0xfc, 0xc1, 0xb7, 0xdc}), Magic());
    EXPECT_EQ(hashGenesisBlock, hashBuilt);
}
