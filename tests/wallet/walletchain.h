// A made-up best chain of 60 index entries (heights 0 to 59, no blocks behind them) for wallet
// tests that need confirmations: a transaction is put at a depth by making it the only
// transaction of the entry at that depth. Unfiled wallets and transaction builders go with it.
#ifndef SOLVENAR_TESTS_WALLET_WALLETCHAIN_H
#define SOLVENAR_TESTS_WALLET_WALLETCHAIN_H

#include "chain/chainstate.h"
#include "common/freshchainstate.h"
#include "chain/syntheticchain.h"

#include "chain/blockindex.h"
#include "script/script.h"
#include "script/standard.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wallettest {

inline constexpr int64_t COIN_UNITS = 100000000;

inline CScript PayTo(const CDestination& dest)
{
    CScript script;
    PayToDestination(script, dest);
    return script;
}

// A transaction with the given inputs (previous transaction hash and index) and outputs. The
// nonce goes into the first input's signature script so that equal transactions differ.
inline CTransaction MakeTx(const std::vector<std::pair<uint256, uint32_t>>& vInputs,
                           const std::vector<std::pair<CScript, int64_t>>& vOutputs, int64_t nNonce = 0)
{
    CTransaction tx;
    for (const auto& in : vInputs) {
        CTxIn txin;
        txin.prevout.hash = in.first;
        txin.prevout.n = in.second;
        tx.vin.push_back(txin);
    }
    for (const auto& out : vOutputs)
        tx.vout.push_back(CTxOut(out.second, out.first));
    if (!tx.vin.empty()) tx.vin[0].scriptSig << nNonce;
    return tx;
}

// A coinbase paying nValue to the script.
inline CTransaction MakeCoinbase(const CScript& script, int64_t nValue, int64_t nNonce)
{
    return MakeTx({{uint256(), 0xFFFFFFFFu}}, {{script, nValue}}, nNonce);
}

// A transaction that spends outputs nobody here owns, paying the outputs.
inline CTransaction MakeForeignFunded(const std::vector<std::pair<CScript, int64_t>>& vOutputs,
                                      int64_t nNonce)
{
    return MakeTx({{uint256(0xf0f0f0f0ULL + (uint64_t)nNonce), 0}}, vOutputs, nNonce);
}

class WalletChainTest : public MainNetworkTest
{
protected:
    static constexpr int TIP_HEIGHT = 59;
    CSyntheticChain chain;
    CWallet wallet; // no file

    void SetUp() override
    {
        MainNetworkTest::SetUp();
        StartFreshChainState();
        chain.AppendSpaced(TIP_HEIGHT + 1, 150, 0x1e0fffff);
        LOCK(ChainState().cs_main);
        // The index holds copies of the chain's entries, linked among themselves.
        CBlockIndexEntry* pindexPrev = nullptr;
        for (int h = 0; h <= TIP_HEIGHT; h++) {
            CBlockIndexEntry* pindex = InsertBlockIndexEntry(chain.AtHeight(h)->GetBlockHash(), *chain.AtHeight(h));
            pindex->pprev = pindexPrev;
            if (pindexPrev) pindexPrev->pnext = pindex;
            pindexPrev = pindex;
        }
        ChainState().pindexGenesis = ChainState().mapBlockIndex.Find(chain.AtHeight(0)->GetBlockHash());
        ChainState().pindexTip = pindexPrev;
        ChainState().hashBestChain = ChainState().pindexTip->GetBlockHash();
        ChainState().nBestHeight = TIP_HEIGHT;
    }

    void TearDown() override
    {
        StartFreshChainState();
        MainNetworkTest::TearDown();
    }

    // Links the record to the entry nDepth blocks deep (1 = the tip).
    void PlaceAtDepth(CMerkleBranchTx& tx, int nDepth)
    {
        LOCK(ChainState().cs_main);
        CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(chain.AtHeight(TIP_HEIGHT - nDepth + 1)->GetBlockHash());
        pindex->hashMerkleRoot = tx.GetHash();
        tx.hashBlock = pindex->GetBlockHash();
        tx.vMerkleBranch.clear();
        tx.nPosInBlock = 0;
    }

    // Stores the transaction in the wallet, at the depth when nDepth > 0; returns the record.
    CWalletTx& AddToWallet(const CTransaction& tx, int nDepth = 0)
    {
        CWalletTx wtx(&wallet, tx);
        if (nDepth > 0) PlaceAtDepth(wtx, nDepth);
        LOCK(wallet.cs_wallet);
        CWalletTx& stored = wallet.mapWallet[tx.GetHash()];
        stored = wtx;
        stored.AttachToWallet(&wallet);
        return stored;
    }

    CDestination NewWalletKey() { return GetKeyID(wallet.GenerateNewKey()); }
};

inline CDestination ForeignDestination()
{
    CKey key;
    key.MakeNewKey(true);
    return GetKeyID(key.GetPubKey());
}

} // namespace wallettest

#endif // SOLVENAR_TESTS_WALLET_WALLETCHAIN_H
