// The key pool against the key library: a refill writes each key and its "pool" record, and a
// wallet load reads every stored key (the check that a key's secret gives its public key waits
// for the key's first use). The refill is set beside the cost of generating the same number of
// keys with the library alone, the open of a plain wallet beside that of the same wallet
// encrypted.
//
// bench_keypool --benchmark_repetitions=9 --benchmark_report_aggregates_only=true gives the
// medians; the refill benchmark times both sides in every round, interleaved, and reports
// "refill_vs_keygen" (the refill's key rate over the library's) and the milliseconds per key of
// each; the load benchmark reports "load_ms_per_key" in wall-clock time (run it under
// "taskset -c 0" for the cost on one core), with the processor time of all threads
// ("cpu_ms_per_key") and of the loading thread ("loader_ms_per_key"); the open benchmark reports
// the seconds of each open of a wallet of 20,000 keys.

#include "common/tempdir.h"

#include "db/dbenv.h"
#include "key/key.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const char* const WALLET_FILE = "wallet.dat";

// A data directory of its own for the whole run, with the debug log off the console.
void UseBenchDataDirectory()
{
    static CTempDirectory dir("solvenar-bench-keypool");
    static bool fDone = false;
    if (fDone) return;
    fDone = true;
    fLogToConsole = false;
    mapArgValues["-datadir"] = dir.Path();
    GetDataDirectory(true);
}

// Closes the databases and removes the wallet file, so that every benchmark starts from nothing.
void ResetWalletFile()
{
    bitdb.CloseEnvironment();
    bitdb.mapFileRefCount.clear();
    bitdb.mapOpenDb.clear();
    boost::system::error_code ec;
    boost::filesystem::remove(GetDataDirectory() / WALLET_FILE, ec);
    boost::filesystem::remove_all(GetDataDirectory() / "database", ec);
}

// Processor time of the whole process, or of the calling thread, in seconds.
double ProcessorSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per round: nKeys keys made by the library alone, then a refill of nKeys keys into a real wallet
// file (its pool emptied in memory first, so that the refill makes new keys).
void BM_KeyPoolRefillAgainstKeyGeneration(benchmark::State& state)
{
    UseBenchDataDirectory();
    ResetWalletFile();
    const int nKeys = (int)state.range(0);
    mapArgValues["-keypool"] = std::to_string(nKeys - 1);
    std::unique_ptr<CWallet> pwallet(new CWallet(WALLET_FILE));
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        walletdb.LoadWallet(pwallet.get());
    }
    double dKeygen = 0, dRefill = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < nKeys; i++) {
            CKey key;
            key.MakeNewKey(true);
            benchmark::DoNotOptimize(key);
        }
        const double dKeygenRound = SecondsSince(start);

        {
            LOCK(pwallet->cs_wallet);
            pwallet->setKeyPool.clear();
        }
        start = std::chrono::steady_clock::now();
        pwallet->TopUpKeyPool();
        const double dRefillRound = SecondsSince(start);

        state.SetIterationTime(dKeygenRound + dRefillRound);
        dKeygen += dKeygenRound;
        dRefill += dRefillRound;
    }
    const double nTotal = (double)nKeys * state.iterations();
    state.counters["keygen_ms_per_key"] = 1000.0 * dKeygen / nTotal;
    state.counters["refill_ms_per_key"] = 1000.0 * dRefill / nTotal;
    state.counters["refill_vs_keygen"] = dRefill > 0 ? dKeygen / dRefill : 0;
    pwallet.reset();
    mapArgValues.erase("-keypool");
    ResetWalletFile();
}
BENCHMARK(BM_KeyPoolRefillAgainstKeyGeneration)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A wallet file of nKeys plain keys read into a fresh wallet: the per-key cost of the load.
void BM_WalletLoadPerKey(benchmark::State& state)
{
    UseBenchDataDirectory();
    ResetWalletFile();
    const int nKeys = (int)state.range(0);
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        walletdb.TxnBegin();
        for (int i = 0; i < nKeys; i++) {
            CKey key;
            key.MakeNewKey(true);
            walletdb.WriteKeyRecord(key.GetPubKey(), key.GetPrivKey());
        }
        walletdb.TxnCommit();
    }
    double dLoad = 0, dProcess = 0, dThread = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double dProcessStart = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double dThreadStart = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
        CWallet wallet(WALLET_FILE);
        CWalletDB walletdb(WALLET_FILE, "r+");
        if (walletdb.LoadWallet(&wallet) != LOAD_OK) state.SkipWithError("the load failed");
        const double dRound = SecondsSince(start);
        dProcess += ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - dProcessStart;
        dThread += ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - dThreadStart;
        state.SetIterationTime(dRound);
        dLoad += dRound;
    }
    const double nTotal = (double)nKeys * state.iterations();
    // Wall-clock time: the checks run on every core the process may use.
    state.counters["load_ms_per_key"] = 1000.0 * dLoad / nTotal;
    // Processor time of all threads (the work), and of the loading thread alone (the record pass,
    // which runs on it alone, and its share of the checks).
    state.counters["cpu_ms_per_key"] = 1000.0 * dProcess / nTotal;
    state.counters["loader_ms_per_key"] = 1000.0 * dThread / nTotal;
    ResetWalletFile();
}
BENCHMARK(BM_WalletLoadPerKey)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// nKeys key pairs made once for the run and shared by the benchmarks that write wallet files
// (making them is a point multiplication each, spread over the cores).
const std::vector<std::pair<CPublicKey, CPrivKey>>& SharedKeyPairs(size_t nKeys)
{
    static std::vector<std::pair<CPublicKey, CPrivKey>> vPairs;
    if (vPairs.size() >= nKeys) return vPairs;
    vPairs.assign(nKeys, {});
    std::atomic<size_t> nNext{0};
    auto work = [&] {
        for (size_t i = nNext++; i < nKeys; i = nNext++) {
            CKey key;
            key.MakeNewKey(true);
            vPairs[i] = {key.GetPubKey(), key.GetPrivKey()};
        }
    };
    std::vector<std::thread> vThreads;
    for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); i++)
        vThreads.emplace_back(work);
    work();
    for (std::thread& thread : vThreads)
        thread.join();
    return vPairs;
}

// Writes a wallet file of the keys under the name: plain "key" records, or (fEncrypted) the
// "ckey" records an encrypted wallet holds for the same public keys (the load does not decrypt
// them, so their secrets are stand-ins) with one master key.
void WriteKeyFile(const std::string& strFile, const std::vector<std::pair<CPublicKey, CPrivKey>>& vPairs,
                  size_t nKeys, bool fEncrypted)
{
    CWalletDB walletdb(strFile, "cr+");
    walletdb.TxnBegin();
    if (fEncrypted) walletdb.WriteMasterKeyRecord(1, CMasterKey());
    for (size_t i = 0; i < nKeys; i++) {
        if (fEncrypted)
            walletdb.WriteCryptedKeyRecord(vPairs[i].first, std::vector<unsigned char>(48, (unsigned char)i), false);
        else
            walletdb.WriteKeyRecord(vPairs[i].first, vPairs[i].second);
    }
    walletdb.TxnCommit();
}

// A wallet of nKeys plain keys opened, against the same wallet with its keys encrypted (whose
// load reads the public keys and keeps the secrets as they are), in turns within each round.
// Reports the seconds of each open, in wall-clock time ("plain_open_s", "encrypted_open_s": run
// it under "taskset -c 0" for the cost on one core) and their ratio ("plain_vs_encrypted").
void BM_WalletOpenPlainAgainstEncrypted(benchmark::State& state)
{
    UseBenchDataDirectory();
    ResetWalletFile();
    const char* const ENCRYPTED_FILE = "wallet-encrypted.dat";
    boost::system::error_code ec;
    boost::filesystem::remove(GetDataDirectory() / ENCRYPTED_FILE, ec);
    const size_t nKeys = (size_t)state.range(0);
    const std::vector<std::pair<CPublicKey, CPrivKey>>& vPairs = SharedKeyPairs(nKeys);
    WriteKeyFile(WALLET_FILE, vPairs, nKeys, false);
    WriteKeyFile(ENCRYPTED_FILE, vPairs, nKeys, true);
    auto open = [&](const char* pszFile, benchmark::State& st) {
        const auto start = std::chrono::steady_clock::now();
        CWallet wallet(pszFile);
        CWalletDB walletdb(pszFile, "r+");
        const WalletLoadResult nResult = walletdb.LoadWallet(&wallet);
        if (nResult != LOAD_OK && nResult != LOAD_NEEDS_REWRITE) st.SkipWithError("the load failed");
        return SecondsSince(start);
    };
    double dPlain = 0, dEncrypted = 0;
    for (auto _ : state) {
        const double dPlainRound = open(WALLET_FILE, state);
        const double dEncryptedRound = open(ENCRYPTED_FILE, state);
        state.SetIterationTime(dPlainRound + dEncryptedRound);
        dPlain += dPlainRound;
        dEncrypted += dEncryptedRound;
    }
    state.counters["plain_open_s"] = dPlain / state.iterations();
    state.counters["encrypted_open_s"] = dEncrypted / state.iterations();
    state.counters["plain_vs_encrypted"] = dEncrypted > 0 ? dPlain / dEncrypted : 0;
    ResetWalletFile();
    boost::filesystem::remove(GetDataDirectory() / ENCRYPTED_FILE, ec);
}
BENCHMARK(BM_WalletOpenPlainAgainstEncrypted)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
