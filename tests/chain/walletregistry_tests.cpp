#include "common/recordingwallet.h"

#include "chain/block.h"
#include "chain/chainlocator.h"
#include "chain/walletregistry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using chaintest::CRecordingWallet;

namespace {

class WalletRegistryTest : public ::testing::Test
{
protected:
    // Three wallets whose addresses rise with their index, sharing one call log.
    CRecordingWallet wallets[3];
    std::vector<std::string> vCalls;

    void SetUp() override
    {
        setpwalletRegistered.clear();
        for (int i = 0; i < 3; i++) {
            wallets[i].strName = "w" + std::to_string(i);
            wallets[i].pvCallLog = &vCalls;
        }
    }
    void TearDown() override { setpwalletRegistered.clear(); }

    static CTransaction SampleTx(uint32_t nLockTime)
    {
        CTransaction tx;
        tx.vin.push_back(CTxIn(COutPoint(uint256(5), 1)));
        tx.vout.push_back(CTxOut(100, CScript()));
        tx.nLockTime = nLockTime;
        return tx;
    }
};

TEST_F(WalletRegistryTest, RegisteringTwiceThenUnregisteringOnceLeavesNone)
{
    RegisterWallet(&wallets[0]);
    RegisterWallet(&wallets[0]);
    EXPECT_EQ(setpwalletRegistered.size(), 1u);
    UnregisterWallet(&wallets[0]);
    EXPECT_TRUE(setpwalletRegistered.empty());

    OfferTxToWallets(SampleTx(1), nullptr, false);
    EXPECT_TRUE(vCalls.empty());
    EXPECT_TRUE(wallets[0].vOffers.empty());

    // A wallet that was never registered is not an error to remove.
    RegisterWallet(&wallets[1]);
    UnregisterWallet(&wallets[2]);
    EXPECT_EQ(setpwalletRegistered.size(), 1u);
}

// Every notification reaches every wallet, from the lowest address to the highest whatever the
// order of registration, with the arguments unchanged.
TEST_F(WalletRegistryTest, NotificationsReachEveryWalletInAddressOrder)
{
    RegisterWallet(&wallets[2]);
    RegisterWallet(&wallets[0]);
    RegisterWallet(&wallets[1]);

    CBlock block;
    block.nTime = 1234;
    block.vtx.push_back(SampleTx(7));
    const CTransaction tx = SampleTx(9);
    OfferTxToWallets(tx, &block, true);
    OfferTxToWallets(tx, nullptr, false);
    EXPECT_EQ(vCalls, (std::vector<std::string>{"w0", "w1", "w2", "w0", "w1", "w2"}));

    const CChainLocator locator(std::vector<uint256>{uint256(1), uint256(2)});
    WalletsTxUpdated(uint256(42));
    WalletsSetBestChain(locator);
    WalletsPrintBlock(block);

    for (const CRecordingWallet& w : wallets) {
        SCOPED_TRACE(w.strName);
        ASSERT_EQ(w.vOffers.size(), 2u);
        EXPECT_EQ(w.vOffers[0].tx, tx);
        EXPECT_EQ(w.vOffers[0].pblock, &block);
        EXPECT_TRUE(w.vOffers[0].fUpdate);
        EXPECT_FALSE(w.vOffers[0].fFindBlock);
        EXPECT_EQ(w.vOffers[1].pblock, nullptr);
        EXPECT_FALSE(w.vOffers[1].fUpdate);
        EXPECT_FALSE(w.vOffers[1].fFindBlock);
        EXPECT_EQ(w.vUpdated, std::vector<uint256>{uint256(42)});
        ASSERT_EQ(w.vBestBlocks.size(), 1u);
        EXPECT_EQ(w.vBestBlocks[0].vHave, locator.vHave);
        EXPECT_EQ(w.vPrinted, std::vector<uint256>{block.GetHash()});
    }
}

// A wallet that throws ends the walk: the wallets after it hear nothing and the caller gets the
// exception.
TEST_F(WalletRegistryTest, AThrowingWalletEndsTheWalk)
{
    for (CRecordingWallet& w : wallets)
        RegisterWallet(&w);
    wallets[1].fThrowOnOffer = true;
    EXPECT_THROW(OfferTxToWallets(SampleTx(1), nullptr, true), std::runtime_error);
    EXPECT_EQ(vCalls, (std::vector<std::string>{"w0", "w1"}));
    EXPECT_EQ(wallets[0].vOffers.size(), 1u);
    EXPECT_TRUE(wallets[2].vOffers.empty());
}

} // namespace
