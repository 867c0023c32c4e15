/*
 * Runs commands through rpcMethodTable against a CMainWalletView built on a freshly loaded wallet
 * file. The fixture publishes the view in the global pRPCWalletView, through which the commands
 * reach the wallet, so loading comes first and the pointer is cleared at the end. One test reads
 * the figures of getinfo before and after encryption; the other holds the wallet's lock on a
 * second thread and watches a command wait.
 */
#include "rpc/mainwalletview.h"
#include "common/walletreads.h"

#include "rpc/methodtable.h"
#include "rpc/walletview.h"
#include "util/args.h"
#include "util/lockedmemory.h"
#include "wallet/wallet.h"

#include "rpc/jsonprint.h"
#include "wallet/wallettestfile.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

class MainWalletViewTest : public wallettest::WalletFileTest
{
protected:
    std::unique_ptr<CMainWalletView> pview;

    void SetUp() override
    {
        WalletFileTest::SetUp();
        mapArgValues["-keypool"] = "3";
        bool fFirstRun = false;
        ASSERT_EQ(pwallet->LoadWalletFile(fFirstRun), 0);
        pview = std::make_unique<CMainWalletView>(*pwallet);
        pRPCWalletView = pview.get();
    }

    void TearDown() override
    {
        // The global pointer goes first, then the view, then the wallet beneath it, so nothing is
        // left pointing at a destroyed object.
        pRPCWalletView = nullptr;
        pview.reset();
        WalletFileTest::TearDown();
    }
};

} // namespace

TEST_F(MainWalletViewTest, GetInfoShowsTheWalletAndRefillsItsPool)
{
    ASSERT_TRUE(wallettest::WalletPoolIndexes(*pwallet).empty());
    CJsonValue info = rpcMethodTable.Execute("getinfo", {});
    EXPECT_EQ(info["walletversion"], CJsonValue(wallettest::CurrentVersion(*pwallet)));
    EXPECT_EQ(WriteJson(info["balance"]), "0.00000000");
    // Looking up the oldest key refilled the pool first: -keypool + 1 keys.
    EXPECT_EQ(info["keypoolsize"], CJsonValue(4));
    EXPECT_EQ(WriteJson(info["paytxfee"]), "0.00000000");
    EXPECT_EQ(WriteJson(info["mininput"]), "0.01000000");
    EXPECT_EQ(info.FindMember("unlocked_until"), nullptr);

    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("passphrase")));
    info = rpcMethodTable.Execute("getinfo", {});
    // Encrypting leaves the wallet locked, shown as 0; the unencrypted wallet above had no such
    // member.
    EXPECT_EQ(info["unlocked_until"], CJsonValue(0));
}

TEST_F(MainWalletViewTest, CommandsRunUnderTheWalletsLock)
{
    // getblockcount under a lock another thread holds: the call waits for it.
    std::promise<void> taken, release;
    std::thread holder([&] {
        LOCK(pwallet->cs_wallet);
        taken.set_value();
        release.get_future().wait();
    });
    // Waits until the other thread owns the lock; a call started sooner could take it first and
    // return at once.
    taken.get_future().wait();
    auto result = std::async(std::launch::async, [] { return rpcMethodTable.Execute("getblockcount", {}); });
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    holder.join();
    EXPECT_EQ(result.get(), CJsonValue(-1));
}
