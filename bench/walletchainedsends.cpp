// Payments in a row, each spending the change of the one before, none of them confirmed, from a
// wallet on the fixture chain (tests/data/chain/testnet-chain.dat) with a real wallet file: the
// time of each send as a caller sees it (the choice of coins with the confirmation test of every
// record, signing, the records written, the pool's acceptance). A send's time should not grow
// with the unconfirmed payments before it. "first_ms", "last_ms", "max_ms" and "mean_ms" are the
// wall-clock times of single sends (the wallet file's sync included, which a loaded disk makes
// long); "first_cpu_ms", "last_cpu_ms" and "mean_cpu_ms" the processor time of the sending thread
// alone. Each run starts from a freshly imported chain and a new wallet.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "common/blockfixtures.h"
#include "common/tempdir.h"

#include "chain/blockimport.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "db/dbenv.h"
#include "script/standard.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"
#include "wallet/wallet.h"
#include "wallet/walletflush.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {
namespace fs = boost::filesystem;

const char* const CHAIN_FILE = SOLVENAR_TEST_DATA_DIR "/chain/testnet-chain.dat";

// The process's data directory (fixed on first use) on the test network.
const fs::path& DataDirectory()
{
    static CTempDirectory dir("solvenar-bench-sends");
    static const fs::path path = [] {
        fLogToConsole = false;
        mapArgValues["-datadir"] = dir.Path();
        mapArgValues["-flushwallet"] = "0";
        mapArgValues["-keypool"] = "3";
        fTestNetwork = true;
        SelectTestNetworkParams();
        return GetDataDirectory(true);
    }();
    return path;
}

void FreshDataDirectory()
{
    bench::StartInAnEmptyDataDirectory(DataDirectory());
}

// The fixture chain imported into a fresh data directory and a new wallet holding the fixture's
// keys, with every spendable coin but one marked spent (in memory). Null, with the reason in
// strError, when anything fails.
std::unique_ptr<CWallet> WalletWithOneCoin(std::string& strError)
{
    FreshDataDirectory();
    if (!LoadBlockIndex(true)) {
        strError = "the block index did not load";
        return nullptr;
    }
    FILE* file = fopen(CHAIN_FILE, "rb");
    if (!file || !LoadExternalBlockFile(file)) {
        strError = "the fixture chain did not import";
        return nullptr;
    }
    std::unique_ptr<CWallet> pwallet(new CWallet("wallet.dat"));
    bool fFirstRun = false;
    if (pwallet->LoadWalletFile(fFirstRun) != LOAD_OK) {
        strError = "the wallet did not load";
        return nullptr;
    }
    static const CFixtureChain fixture = LoadFixtureChain();
    for (int i : {1, 2})
        if (!pwallet->AddKey(fixture.vKeys[i])) {
            strError = "a key was not added";
            return nullptr;
        }
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    if (pwallet->ScanBlocksForTransactions(ChainState().pindexGenesis, true) <= 0) {
        strError = "the wallet found no coins";
        return nullptr;
    }
    std::vector<CWalletOutput> vCoins;
    pwallet->CollectAvailableCoins(vCoins, true);
    if (vCoins.empty()) {
        strError = "no spendable coin";
        return nullptr;
    }
    for (size_t i = 1; i < vCoins.size(); i++)
        pwallet->mapWallet[vCoins[i].pwtx->GetHash()].MarkSpent(vCoins[i].nIndex);
    return pwallet;
}

void CloseWallet(std::unique_ptr<CWallet>& pwallet)
{
    WaitForWalletFlushThread(30000);
    pwallet.reset();
    FreshDataDirectory();
}

// Processor time of the calling thread, in milliseconds.
double ThreadCpuMillis()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void BM_ChainedUnconfirmedSends(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int nSends = static_cast<int>(state.range(0));
    std::vector<double> vMillis, vCpuMillis;
    for (auto _ : state) {
        state.PauseTiming();
        std::string strError;
        std::unique_ptr<CWallet> pwallet = WalletWithOneCoin(strError);
        if (!pwallet) {
            state.SkipWithError(strError.c_str());
            break;
        }
        CKey keyPayee;
        keyPayee.MakeNewKey(true);
        const CDestination dest = GetKeyID(keyPayee.GetPubKey());
        vMillis.clear();
        vCpuMillis.clear();
        state.ResumeTiming();
        for (int i = 0; i < nSends; i++) {
            CWalletTx wtx;
            const Clock::time_point t0 = Clock::now();
            const double dCpu0 = ThreadCpuMillis();
            std::string strResult;
            {
                LOCK(ChainState().cs_main);
                strResult = pwallet->SendToDestination(dest, 100000000, wtx, false);
            }
            vCpuMillis.push_back(ThreadCpuMillis() - dCpu0);
            vMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!strResult.empty() || wtx.vin.size() != 1) {
                state.SkipWithError(("send " + std::to_string(i + 1) + " failed: " + strResult).c_str());
                break;
            }
        }
        state.PauseTiming();
        CloseWallet(pwallet);
        state.ResumeTiming();
    }
    if (vMillis.empty()) return;
    double dSum = 0, dCpuSum = 0;
    for (double d : vMillis)
        dSum += d;
    for (double d : vCpuMillis)
        dCpuSum += d;
    state.counters["first_ms"] = vMillis.front();
    state.counters["last_ms"] = vMillis.back();
    state.counters["max_ms"] = *std::max_element(vMillis.begin(), vMillis.end());
    state.counters["mean_ms"] = dSum / vMillis.size();
    state.counters["first_cpu_ms"] = vCpuMillis.front();
    state.counters["last_cpu_ms"] = vCpuMillis.back();
    state.counters["mean_cpu_ms"] = dCpuSum / vCpuMillis.size();
}
BENCHMARK(BM_ChainedUnconfirmedSends)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
