// Coin selection over many small coins: the shuffle, the two bounded subset searches and the
// choice, for a target that no single coin and no exact sum meets.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "script/standard.h"
#include "wallet/coinselection.h"
#include "wallet/wallet.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct CCoinWallet
{
    std::unique_ptr<CWallet> pwallet{new CWallet()};
    std::vector<CWalletOutput> vCoins;
};

// A wallet without file holding nCoins payments from outside to its own key, 6 blocks deep by the
// list's account.
std::unique_ptr<CCoinWallet> MakeCoins(int nCoins)
{
    std::unique_ptr<CCoinWallet> p(new CCoinWallet());
    CScript scriptMine;
    PayToDestination(scriptMine, GetKeyID(p->pwallet->GenerateNewKey()));
    for (int i = 0; i < nCoins; i++) {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout.hash = uint256((uint64_t)i + 1);
        tx.vout.push_back(CTxOut(1000000 + 7919 * (int64_t)i, scriptMine));
        LOCK(p->pwallet->cs_wallet);
        CWalletTx& wtx = p->pwallet->mapWallet[tx.GetHash()];
        wtx = CWalletTx(p->pwallet.get(), tx);
        wtx.AttachToWallet(p->pwallet.get());
        p->vCoins.push_back(CWalletOutput(&wtx, 0, 6));
    }
    return p;
}

void BM_SelectCoinsSubset(benchmark::State& state)
{
    std::unique_ptr<CCoinWallet> p = MakeCoins((int)state.range(0));
    int64_t nTotal = 0;
    for (const CWalletOutput& out : p->vCoins)
        nTotal += out.pwtx->vout[0].nValue;
    const int64_t nTarget = nTotal / 3 + 1;
    for (auto _ : state) {
        CoinSet setCoins;
        int64_t nValue = 0;
        benchmark::DoNotOptimize(p->pwallet->SelectCoins(nTarget, 1, 6, p->vCoins, setCoins, nValue));
    }
}
BENCHMARK(BM_SelectCoinsSubset)->Arg(100)->Arg(1000);

} // namespace
