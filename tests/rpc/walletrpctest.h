// The wallet commands on a test-network node: the fixture chain in a real block-index database, a
// file-backed main wallet "wallet.dat" in the same data directory, installed as pwalletMain and as
// the wallet view the dispatcher locks, and calls made through the command table.
#ifndef SOLVENAR_TESTS_RPC_WALLETRPCTEST_H
#define SOLVENAR_TESTS_RPC_WALLETRPCTEST_H

#include "common/nodetestenv.h"
#include "rpc/jsonprint.h"
#include "rpc/rpccalls.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "rpc/messages.h"
#include "rpc/methodtable.h"
#include "rpc/walletrelock.h"
#include "rpc/walletview.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/args.h"
#include "util/shutdown.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace walletrpctest {

using rpctest::Call;
using rpctest::ErrorOf;

// The view the dispatcher takes the wallet lock through; the figures are not asked for here.
class CTestWalletView : public CRPCWalletView
{
public:
    CWallet* pwallet = nullptr;
    CRecursiveMutex& WalletLock() override { return pwallet->cs_wallet; }
    int WalletVersion() override
    {
        LOCK(pwallet->cs_wallet);
        return pwallet->nCurrentVersion;
    }
    int64_t Balance() override { return pwallet->GetBalance(); }
    int64_t KeyPoolOldestTime() override { return pwallet->GetKeyPoolOldestTime(); }
    int64_t KeyPoolSize() override
    {
        LOCK(pwallet->cs_wallet);
        return static_cast<int64_t>(pwallet->setKeyPool.size());
    }
    bool IsEncrypted() override { return pwallet->IsEncrypted(); }
    int64_t TransactionFee() override { return 0; }
    int64_t MinimumInput() override { return 0; }
};

inline CScript PayTo(const CDestination& dest)
{
    CScript script;
    PayToDestination(script, dest);
    return script;
}

inline std::string AddressOf(const CDestination& dest)
{
    return CBase58Address(dest).ToString();
}

inline CDestination NewForeignDestination()
{
    CKey key;
    key.MakeNewKey(true);
    return GetKeyID(key.GetPubKey());
}

class WalletRPCTest : public nodetest::NodeTest
{
protected:
    std::unique_ptr<CWallet> pwallet;
    CTestWalletView view;

    void SetUp() override
    {
        NodeTest::SetUp();
        mapArgValues["-keypool"] = "2";
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_NE(walletdb.pDbHandle, nullptr);
        }
        pwallet.reset(new CWallet("wallet.dat"));
        view.pwallet = pwallet.get();
        pwalletMain = pwallet.get();
        pRPCWalletView = &view;
    }

    void TearDown() override
    {
        // As shutdown does: the helper threads walletpassphrase started (key-pool top-up, relock)
        // end before the wallet they use is deleted.
        fShuttingDown = true;
        WaitForWalletHelperThreads();
        fShuttingDown = false;
        pRPCWalletView = nullptr;
        pwalletMain = nullptr;
        pwallet.reset();
        mapArgValues.erase("-keypool");
        NodeTest::TearDown();
    }

    // Puts the record into the wallet as it stands (no tracking rules), attached, with the time.
    CWalletTx& Store(const CWalletTx& wtxIn, uint32_t nTime)
    {
        LOCK(pwallet->cs_wallet);
        CWalletTx& wtx = pwallet->mapWallet[wtxIn.GetHash()];
        wtx = wtxIn;
        wtx.AttachToWallet(pwallet.get());
        wtx.nReceivedTime = nTime;
        return wtx;
    }

    // Transaction nTx of the main fixture block at the height, linked to its block (which must be
    // in the best chain).
    CWalletTx& StoreFromBlock(int nHeight, size_t nTx, uint32_t nTime)
    {
        const CBlock& block = vMain[nHeight].block;
        CWalletTx wtx(pwallet.get(), block.vtx.at(nTx));
        {
            LOCK(ChainState().cs_main);
            EXPECT_GT(wtx.SetMerkleBranch(&block), 0) << "height " << nHeight;
        }
        return Store(wtx, nTime);
    }

    // A transaction in no block.
    CWalletTx& StoreLoose(const CTransaction& tx, uint32_t nTime) { return Store(CWalletTx(pwallet.get(), tx), nTime); }

    void AddFixtureKey(int n)
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->AddKey(vKeys.at(n)));
    }

    CDestination FixtureKeyId(int n) const { return GetKeyID(vKeys.at(n).GetPubKey()); }

    void SetLabel(const CDestination& dest, const std::string& strLabel)
    {
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(dest, strLabel);
    }

    bool WriteMove(const std::string& strAccount, int64_t nAmount, int64_t nTime, const std::string& strOther,
                   const std::string& strComment)
    {
        LOCK(pwallet->cs_wallet);
        CAccountEntry entry;
        entry.strAccount = strAccount;
        entry.nCreditDebit = nAmount;
        entry.nTime = nTime;
        entry.strOtherAccount = strOther;
        entry.strComment = strComment;
        CWalletDB walletdb("wallet.dat");
        return walletdb.WriteAccountingEntryRecord(entry);
    }
};

} // namespace walletrpctest

#endif // SOLVENAR_TESTS_RPC_WALLETRPCTEST_H
