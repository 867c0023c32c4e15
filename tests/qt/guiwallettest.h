// GUI model tests on a real wallet: the test network's fixture chain loaded into a node in the
// test's data directory, and a wallet on a fresh "wallet.dat" there that holds key K1 of the
// fixtures (whose coinbases sit at heights 1, 6, 11, ... of the main branch). GuiWalletModelTest
// adds the options and wallet models over that wallet, as the window has them.
#ifndef SOLVENAR_TESTS_QT_GUIWALLETTEST_H
#define SOLVENAR_TESTS_QT_GUIWALLETTEST_H

#include "common/nodetestenv.h"

#include "qt/optionsmodel.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "chain/blockindex.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/sync.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace guitest {

// Runs the GUI thread's event loop until the condition holds or 30 seconds have passed (a bound
// for a machine with every core busy; a condition that holds returns at once).
inline bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Delivers everything queued to the GUI thread so far.
inline void DrainEvents()
{
    for (int i = 0; i < 5; i++)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the function on a thread of its own and waits for it.
inline void OnWorkerThread(const std::function<void()>& f)
{
    std::thread worker(f);
    worker.join();
}

class GuiWalletTest : public nodetest::NodeTest
{
protected:
    static constexpr int K1 = 1;
    std::unique_ptr<CWallet> pwallet;

    void SetUp() override
    {
        NodeTest::SetUp();
        mapArgValues["-keypool"] = "3";
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_NE(walletdb.pDbHandle, nullptr);
        }
        pwallet = std::make_unique<CWallet>("wallet.dat");
        ASSERT_TRUE(pwallet->AddKey(vKeys[K1]));
    }

    void TearDown() override
    {
        pwallet.reset();
        mapArgValues.erase("-keypool");
        NodeTest::TearDown();
    }

    // The wallet's record of the coinbase of the main branch's block at the height, linked to the
    // block.
    CWalletTx CoinbaseRecord(int nHeight) const
    {
        const CBlock& block = vMain[nHeight].block;
        CWalletTx wtx(pwallet.get(), block.vtx[0]);
        LOCK(ChainState().cs_main);
        wtx.SetMerkleBranch(&block);
        return wtx;
    }

    // Stores the record through the wallet's own tracking, on the calling thread, which fires
    // the wallet's notification there. Holds cs_main, as the chain's calls into the wallet do.
    void StoreAndReport(const CWalletTx& wtx)
    {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(pwallet->AddToWallet(wtx));
    }

    static std::string AddressOf(const CKey& key)
    {
        return CBase58Address(GetKeyID(key.GetPubKey())).ToString();
    }

    // An address of the test network that no key here owns.
    static std::string ForeignAddress(uint64_t nId = 0x4242)
    {
        return CBase58Address(CKeyID(uint160(nId))).ToString();
    }
};

// The wallet's models as the window has them: the options model, and the wallet model over the
// wallet with the options model. MakeModels makes both once the test has put into the node and the
// wallet what the models should find when they start; TearDown drops them, wallet model first,
// before the wallet goes.
class GuiWalletModelTest : public GuiWalletTest
{
protected:
    std::unique_ptr<OptionsModel> optionsModel;
    std::unique_ptr<WalletModel> walletModel;

    void TearDown() override
    {
        walletModel.reset();
        optionsModel.reset();
        GuiWalletTest::TearDown();
    }

    // The options model, unless there is one already, then the wallet model.
    void MakeModels()
    {
        if (!optionsModel) optionsModel = std::make_unique<OptionsModel>();
        walletModel = std::make_unique<WalletModel>(pwallet.get(), optionsModel.get());
    }

    // The transaction hashes of the rows a view of the transaction table shows, top to bottom.
    static std::vector<uint256> ShownTransactions(const QAbstractItemModel* model)
    {
        std::vector<uint256> v;
        for (int row = 0; row < model->rowCount(); row++) {
            uint256 hash;
            hash.SetFromHex(
                model->index(row, 0).data(TransactionTableModel::TxIDRole).toString().left(64).toStdString());
            v.push_back(hash);
        }
        return v;
    }
};

} // namespace guitest

#endif // SOLVENAR_TESTS_QT_GUIWALLETTEST_H
