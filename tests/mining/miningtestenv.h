// A test-network node on the fixture chain (up to height 90) with a wallet on a real file as the
// main wallet, pool transactions built from the fixture coins, and a stand-in peer that makes the
// node count as connected.
#ifndef SOLVENAR_TESTS_MINING_MININGTESTENV_H
#define SOLVENAR_TESTS_MINING_MININGTESTENV_H

#include "common/nodetestenv.h"

#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "mining/blocktemplate.h"
#include "mining/hashmeter.h"
#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/protocol.h"
#include "script/keystore.h"
#include "script/script.h"
#include "script/sign.h"
#include "script/standard.h"
#include "util/time.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace miningtest {

class MiningTest : public nodetest::NodeTest
{
protected:
    std::unique_ptr<CWallet> pwallet;
    CBasicKeyStore keystore;
    std::unique_ptr<CPeerNode> ppeer;
    CScript scriptFlagsSaved;

    void SetUp() override
    {
        NodeTest::SetUp();
        // No template built and no hash counted yet in this test.
        nTemplateBlockSize = 0;
        nTemplateBlockTx = 0;
        dMinerHashRate = 0;
        nHashMeterStart = 0;
        SelectTestNetworkParams();
        ASSERT_NO_FATAL_FAILURE(StartWithMainTo(90));
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_NE(walletdb.pDbHandle, nullptr);
        }
        pwallet.reset(new CWallet("wallet.dat"));
        SetMainWallet(pwallet.get());
        for (const CKey& key : vKeys)
            keystore.AddKey(key);
        // The tip arrived a minute ago, as a node that has caught up sees it.
        SetTimeOverride(vMain[90].block.GetBlockTime() + 60);
        scriptFlagsSaved = scriptCoinbaseFlags;
        scriptCoinbaseFlags = CScript() << std::vector<unsigned char>{'/', 'P', '2', 'S', 'H', '/'};
    }

    void TearDown() override
    {
        DisconnectPeer();
        scriptCoinbaseFlags = scriptFlagsSaved;
        SetMainWallet(nullptr);
        pwallet.reset();
        NodeTest::TearDown();
    }

    void ConnectPeer()
    {
        CService addr;
        ppeer = std::make_unique<CPeerNode>(INVALID_SOCKET, CPeerAddress(addr, 1), "127.0.0.1:1", true);
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(ppeer.get());
    }

    void DisconnectPeer()
    {
        {
            LOCK(NetState().cs_vNodes);
            NetState().vNodes.clear();
        }
        ppeer.reset();
    }

    // The script of an output to K0.
    CScript PayToK0() const
    {
        CScript scriptPay;
        PayToDestination(scriptPay, GetKeyID(vKeys[0].GetPubKey()));
        return scriptPay;
    }

    // A transaction spending the given outputs (of transactions in the chain or the pool) to K0 in
    // outputs of the given values, signed with the fixture keys.
    CTransaction SpendTo(const std::vector<std::pair<CTransaction, unsigned int>>& vPrevouts,
                         const std::vector<int64_t>& vValues, uint32_t nLockTime = 0,
                         uint32_t nSequence = 0xffffffff)
    {
        CTransaction tx;
        tx.nLockTime = nLockTime;
        for (const auto& prevout : vPrevouts)
            tx.vin.emplace_back(prevout.first.GetHash(), prevout.second, CScript(), nSequence);
        for (int64_t nValue : vValues)
            tx.vout.emplace_back(nValue, PayToK0());
        for (unsigned int i = 0; i < tx.vin.size(); i++)
            EXPECT_TRUE(SignTxInput(keystore, vPrevouts[i].first, tx, i));
        return tx;
    }

    // The same with the outputs' total minus nFee split evenly over nOutputs outputs.
    CTransaction Spend(const std::vector<std::pair<CTransaction, unsigned int>>& vPrevouts, int64_t nFee,
                       unsigned int nOutputs = 1, uint32_t nLockTime = 0, uint32_t nSequence = 0xffffffff)
    {
        int64_t nValue = 0;
        for (const auto& prevout : vPrevouts)
            nValue += prevout.first.vout[prevout.second].nValue;
        return SpendTo(vPrevouts, std::vector<int64_t>(nOutputs, (nValue - nFee) / nOutputs), nLockTime,
                       nSequence);
    }

    // The coinbase of the main branch's block at the height.
    const CTransaction& Coinbase(int nHeight) const { return vMain[nHeight].block.vtx[0]; }

    static void AddToPool(const CTransaction& tx)
    {
        LOCK(ChainState().mempool.cs);
        ChainState().mempool.InsertTx(tx.GetHash(), tx);
        ChainState().nTxUpdateCount++;
    }
};

} // namespace miningtest

#endif // SOLVENAR_TESTS_MINING_MININGTESTENV_H
