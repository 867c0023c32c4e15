// A transaction entering the node as sendrawtransaction takes it (the memory pool's checks, then
// the offer to the wallets), on the fixture chain with a wallet file that holds the key K1: a
// transaction that spends a coin of K1, one that pays K1 from K3's coin, and one from K3's coin
// to K3 that the wallet does not keep. Each round submits one of each, in turn, and takes them
// out of the pool and the wallet again (untimed); the signature cache is off, so every round
// verifies its signatures.
//
// bench_wallettracking --benchmark_repetitions=9 --benchmark_report_aggregates_only=true gives the
// medians of "spend_ms", "pay_ms" and "foreign_ms" and of the ratios "spend_vs_foreign" and
// "pay_vs_foreign" (the cost the wallet adds, as a multiple of the node's own).

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "common/blockfixtures.h"
#include "common/tempdir.h"

#include "chain/blockimport.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "db/dbenv.h"
#include "script/scriptoptions.h"
#include "script/sign.h"
#include "script/standard.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const char* const WALLET_FILE = "wallet.dat";

// The node: the fixture chain imported into a fresh data directory, with a wallet file holding K1
// registered before the import (so that it holds K1's coins).
struct CNode
{
    CTempDirectory dir{"solvenar-bench-tracking"};
    std::unique_ptr<CWallet> pwallet;
    CFixtureChain chain = LoadFixtureChain();
    CKey keyMine = chain.vKeys.at(1);
    CKey keyForeign = chain.vKeys.at(3);
    CBasicKeyStore keysAll;
    // A mature unspent coinbase of each key on the imported chain.
    const CTransaction* ptxMine = nullptr;
    const CTransaction* ptxForeign = nullptr;
    std::vector<CBlock> vBlocks;

    CNode()
    {
        fLogToConsole = false;
        mapArgValues["-datadir"] = dir.Path();
        mapArgValues["-maxsigcachesize"] = "0";
        SetScriptOptions(ReadScriptOptions());
        fTestNetwork = true;
        SelectTestNetworkParams();
        ForgetDataDirectory();
        GetDataDirectory(true);
        bench::StartFreshChainState();
        if (!LoadBlockIndex(true)) throw std::runtime_error("the block index did not load");

        pwallet.reset(new CWallet(WALLET_FILE));
        {
            CWalletDB walletdb(WALLET_FILE, "cr+");
            walletdb.LoadWallet(pwallet.get());
        }
        if (!pwallet->AddKey(keyMine)) throw std::runtime_error("the wallet refused its key");
        RegisterWallet(pwallet.get());
        keysAll.AddKey(keyMine);
        keysAll.AddKey(keyForeign);

        FILE* file = fopen(FixturePath("testnet-chain.dat").c_str(), "rb");
        if (!file || !LoadExternalBlockFile(file)) throw std::runtime_error("the import failed");
        for (const CFixtureBlock& b : chain.vMain)
            vBlocks.push_back(b.block);

        std::set<COutPoint> setSpent;
        for (const CBlock& block : vBlocks)
            for (const CTransaction& tx : block.vtx)
                for (const CTxIn& txin : tx.vin)
                    setSpent.insert(txin.prevout);
        const int nMatureHeight = ChainState().nBestHeight - 40;
        for (int nHeight = 1; nHeight <= nMatureHeight && nHeight < (int)vBlocks.size(); nHeight++) {
            const CTransaction& tx = vBlocks[nHeight].vtx[0];
            if (setSpent.count(COutPoint(tx.GetHash(), 0))) continue;
            CScript script;
            PayToDestination(script, GetKeyID(keyMine.GetPubKey()));
            if (!ptxMine && tx.vout[0].scriptPubKey == script) ptxMine = &tx;
            PayToDestination(script, GetKeyID(keyForeign.GetPubKey()));
            if (!ptxForeign && tx.vout[0].scriptPubKey == script) ptxForeign = &tx;
        }
        if (!ptxMine || !ptxForeign) throw std::runtime_error("no mature unspent coins of K1 and K3");
        LOCK(pwallet->cs_wallet);
        if (!pwallet->mapWallet.count(ptxMine->GetHash())) throw std::runtime_error("the wallet missed its coin");
    }

    // The databases are closed before the directory goes.
    ~CNode()
    {
        UnregisterWallet(pwallet.get());
        pwallet.reset();
        bench::StartFreshChainState();
        bitdb.CloseEnvironment();
        bitdb.mapFileRefCount.clear();
        bitdb.mapOpenDb.clear();
    }

    // A transaction spending output 0 of txFrom to the key, a little less each round (a fresh
    // hash), with a fee above the free-relay limit.
    CTransaction Spend(const CTransaction& txFrom, const CKey& keyTo, int nRound) const
    {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout = COutPoint(txFrom.GetHash(), 0);
        CScript script;
        PayToDestination(script, GetKeyID(keyTo.GetPubKey()));
        tx.vout.push_back(CTxOut(txFrom.vout[0].nValue - 2 * FREE_RELAY_FEE_THRESHOLD - nRound, script));
        if (!SignTxInput(keysAll, txFrom, tx, 0)) throw std::runtime_error("cannot sign");
        return tx;
    }

    // The transaction as sendrawtransaction takes it; its seconds.
    double Submit(const CTransaction& tx) const
    {
        const auto start = std::chrono::steady_clock::now();
        {
            LOCK(ChainState().cs_main);
            CTxDB txdb("r");
            if (!SubmitToMemPool(tx, txdb, true)) throw std::runtime_error("the pool refused the transaction");
        }
        OfferTxToWallets(tx, nullptr, true);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Takes the transaction out of the pool and the wallet, its spent mark with it.
    void Withdraw(const CTransaction& tx)
    {
        ChainState().mempool.RemoveTx(tx);
        LOCK(pwallet->cs_wallet);
        if (pwallet->mapWallet.count(tx.GetHash())) pwallet->EraseWalletTx(tx.GetHash());
        for (const CTxIn& txin : tx.vin) {
            auto mi = pwallet->mapWallet.find(txin.prevout.hash);
            if (mi != pwallet->mapWallet.end() && txin.prevout.n < mi->second.vfOutputSpent.size())
                mi->second.vfOutputSpent[txin.prevout.n] = 0;
        }
        pwallet->ClearBalanceCaches();
    }
};

void BM_TransactionIntoTheWallet(benchmark::State& state)
{
    // Built for each repetition (an import of the fixture chain) and closed at its end.
    CNode node;
    double dSpend = 0, dPay = 0, dForeign = 0;
    int nRound = 0;
    for (auto _ : state) {
        nRound++;
        const CTransaction txSpend = node.Spend(*node.ptxMine, node.keyForeign, nRound);
        const CTransaction txPay = node.Spend(*node.ptxForeign, node.keyMine, nRound);
        const CTransaction txForeign = node.Spend(*node.ptxForeign, node.keyForeign, nRound);
        // Each leaves the pool before the next goes in (two of them spend K3's coin); the first and
        // the last change places every round.
        double dRound = 0;
        const double d1 = node.Submit(nRound % 2 ? txSpend : txForeign);
        node.Withdraw(nRound % 2 ? txSpend : txForeign);
        const double d2 = node.Submit(txPay);
        node.Withdraw(txPay);
        const double d3 = node.Submit(nRound % 2 ? txForeign : txSpend);
        node.Withdraw(nRound % 2 ? txForeign : txSpend);
        dSpend += nRound % 2 ? d1 : d3;
        dForeign += nRound % 2 ? d3 : d1;
        dPay += d2;
        dRound = d1 + d2 + d3;
        state.SetIterationTime(dRound);
    }
    const double n = (double)state.iterations();
    state.counters["spend_ms"] = 1000.0 * dSpend / n;
    state.counters["pay_ms"] = 1000.0 * dPay / n;
    state.counters["foreign_ms"] = 1000.0 * dForeign / n;
    state.counters["spend_vs_foreign"] = dForeign > 0 ? dSpend / dForeign : 0;
    state.counters["pay_vs_foreign"] = dForeign > 0 ? dPay / dForeign : 0;
}
// A fixed number of rounds: the untimed withdrawals cost more than the timed part.
BENCHMARK(BM_TransactionIntoTheWallet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
