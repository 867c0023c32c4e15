// The wallet's balances walk every record on each call: with the cached amounts valid each record
// costs a lookup, without them its outputs are checked against the key store again.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "script/standard.h"
#include "wallet/wallet.h"

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

namespace {
// A wallet without file holding nRecords unconfirmed payments to its own key, each from outside.
std::unique_ptr<CWallet> MakeWallet(int nRecords)
{
    std::unique_ptr<CWallet> pwallet(new CWallet());
    CScript scriptMine;
    PayToDestination(scriptMine, GetKeyID(pwallet->GenerateNewKey()));
    for (int i = 0; i < nRecords; i++) {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout.hash = uint256((uint64_t)i + 1);
        tx.vout.push_back(CTxOut(1000 + i, scriptMine));
        tx.vout.push_back(CTxOut(5, scriptMine));
        LOCK(pwallet->cs_wallet);
        CWalletTx& wtx = pwallet->mapWallet[tx.GetHash()];
        wtx = CWalletTx(pwallet.get(), tx);
        wtx.AttachToWallet(pwallet.get());
    }
    return pwallet;
}

void BM_UnconfirmedBalanceCached(benchmark::State& state)
{
    std::unique_ptr<CWallet> pwallet = MakeWallet((int)state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(pwallet->GetUnconfirmedBalance());
}
BENCHMARK(BM_UnconfirmedBalanceCached)->Arg(1000)->Arg(10000);

void BM_UnconfirmedBalanceUncached(benchmark::State& state)
{
    std::unique_ptr<CWallet> pwallet = MakeWallet((int)state.range(0));
    for (auto _ : state) {
        pwallet->ClearBalanceCaches();
        benchmark::DoNotOptimize(pwallet->GetUnconfirmedBalance());
    }
}
BENCHMARK(BM_UnconfirmedBalanceUncached)->Arg(1000)->Arg(10000);
} // namespace
