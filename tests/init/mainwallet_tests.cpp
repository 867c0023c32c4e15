// The main wallet's owner: the handle points at the wallet from its creation until it is deleted,
// and once it is deleted nothing points at it any more.
#include "init/mainwallet.h"

#include "chain/walletregistry.h"
#include "rpc/walletview.h"
#include "util/sync.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

namespace {

bool IsRegistered(CWallet* pwallet)
{
    LOCK(cs_setpwalletRegistered);
    return setpwalletRegistered.count(pwallet) == 1;
}

} // namespace

TEST(MainWalletTest, DeletingTheWalletClearsEveryHandleOnIt)
{
    CWallet& wallet = CreateMainWallet("wallet.dat");
    EXPECT_EQ(pwalletMain, &wallet);
    RegisterWallet(&wallet);
    InstallMainWallet(&wallet);
    EXPECT_EQ(GetMainWallet(), &wallet);
    ASSERT_NE(pRPCWalletView, nullptr);
    EXPECT_EQ(&pRPCWalletView->WalletLock(), &wallet.cs_wallet);
    EXPECT_TRUE(IsRegistered(&wallet));

    DeleteMainWallet();
    EXPECT_EQ(pwalletMain, nullptr);
    EXPECT_EQ(GetMainWallet(), nullptr);
    EXPECT_EQ(pRPCWalletView, nullptr);
    EXPECT_FALSE(IsRegistered(&wallet));
    DeleteMainWallet(); // nothing left: no second delete

    // A wallet whose file failed to load was never installed; shutdown deletes it all the same.
    CreateMainWallet("wallet.dat");
    ASSERT_NE(pwalletMain, nullptr);
    DeleteMainWallet();
    EXPECT_EQ(pwalletMain, nullptr);
}
