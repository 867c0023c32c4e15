// The miner's hash loop against OpenSSL's scrypt (EVP_PBE_scrypt, N = 1024, r = 1, p = 1) on the
// same 80-byte headers, one thread each. BM_MinerAgainstOpenSsl runs both on the same headers in
// one run, alternating (the miner's loop in the fastest form this processor supports), and reports
// hashes per second of each and their ratio ("ratio": how many times as fast the miner's loop is),
// timed on the thread's processor time, so that other programs on the machine weigh on both sides
// alike. It also reports the limit of the form on this processor ("salsa_limit_hps": the rate if a
// hash were only its 4096 Salsa20/8 steps, timed as the form's core alone in a tight loop, plus its
// two PBKDF2 ends) and the miner's share of it ("of_limit"), timed in the same rounds. The other
// benchmarks time each form alone.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "mining/scryptlanes.h"

#include "crypto/scrypt.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

// Header-like inputs whose nonce field (the last four bytes) steps from one header to the next,
// as the miner's do.
struct HeaderBatch
{
    unsigned char headers[SCRYPT_LANES][80];
    uint32_t nNonce = 0;
    HeaderBatch()
    {
        for (auto& header : headers)
            for (int i = 0; i < 80; i++)
                header[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    // The first nCount headers with the next nonces.
    const unsigned char* Next(int nCount = SCRYPT_LANES)
    {
        for (int l = 0; l < nCount; l++) {
            std::memcpy(headers[l] + 76, &nNonce, 4);
            nNonce++;
        }
        return &headers[0][0];
    }
};

bool OpenSslScrypt(const unsigned char* pHeader, unsigned char* pOut)
{
    return EVP_PBE_scrypt(reinterpret_cast<const char*>(pHeader), 80, pHeader, 80, 1024, 1, 1, 0, pOut, 32) ==
           1;
}

// The miner's loop in each form, one pass of the form (its batch of headers) per iteration.
void BM_MinerLanes(benchmark::State& state, ScryptLanesForm form)
{
    if (!ScryptLanesFormSupported(form)) {
        state.SkipWithError("not supported here");
        return;
    }
    const int nBatch = ScryptLanesBatch(form);
    HeaderBatch batch;
    CScryptLanesScratchpad scratchpad;
    unsigned char out[SCRYPT_LANES][32];
    for (auto _ : state) {
        ScryptHashLanes(batch.Next(nBatch), &out[0][0], nBatch, scratchpad.get(), form);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * nBatch);
}
BENCHMARK_CAPTURE(BM_MinerLanes, scalar, ScryptLanesForm::SCALAR);
BENCHMARK_CAPTURE(BM_MinerLanes, avx2, ScryptLanesForm::AVX2);
BENCHMARK_CAPTURE(BM_MinerLanes, avx512vl, ScryptLanesForm::AVX512VL);

// A whole pass of the miner: 256 nonces against a target that none meets.
void BM_MinerPass(benchmark::State& state)
{
    HeaderBatch batch;
    CScryptLanesScratchpad scratchpad;
    const uint256 hashTarget; // zero: never met
    for (auto _ : state) {
        CNonceScanResult result = ScanNonces(batch.headers[0], hashTarget, scratchpad.get());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_MinerPass)->Unit(benchmark::kMillisecond);

void BM_OpenSslScrypt(benchmark::State& state)
{
    HeaderBatch batch;
    unsigned char out[32];
    for (auto _ : state) {
        const unsigned char* pHeaders = batch.Next();
        for (int l = 0; l < SCRYPT_LANES; l++)
            if (!OpenSslScrypt(pHeaders + l * 80, out)) state.SkipWithError("EVP_PBE_scrypt failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * SCRYPT_LANES);
}
BENCHMARK(BM_OpenSslScrypt);

// The processor time this thread has used.
std::chrono::nanoseconds ThreadTime()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Both on the same headers in each iteration, each timed on its own clock.
void BM_MinerAgainstOpenSsl(benchmark::State& state)
{
    const int nBatch = ScryptLanesBatch(ScryptLanesBestForm());
    CScryptLanesScratchpad scratchpad;
    unsigned char outMiner[SCRYPT_LANES][32];
    unsigned char outOpenSsl[SCRYPT_LANES][32];
    std::chrono::nanoseconds timeMiner{}, timeOpenSsl{}, timeLimit{};
    int64_t nHashes = 0;
    // Each iteration hashes four batches with the miner's loop, then the same headers with OpenSSL,
    // so that each side runs with its own data in the caches most of the time.
    constexpr int BATCHES = 4;
    HeaderBatch vBatches[BATCHES];
    // The limit: the same hashes as if each were only its 4096 Salsa20/8 steps, run as the form's
    // core alone on blocks held in registers (no scratchpad), and its two PBKDF2 ends.
    std::vector<uint32_t> vCoreBlocks(32 * static_cast<size_t>(nBatch), 0x9e3779b9u);
    const bool fCore = ScryptLanesRunCore(ScryptLanesBestForm(), 2, vCoreBlocks.data());
    for (auto _ : state) {
        const std::chrono::nanoseconds t0 = ThreadTime();
        for (HeaderBatch& b : vBatches)
            ScryptHashLanes(b.Next(nBatch), &outMiner[0][0], nBatch, scratchpad.get());
        const std::chrono::nanoseconds t1 = ThreadTime();
        for (HeaderBatch& b : vBatches)
            for (int l = 0; l < nBatch; l++)
                if (!OpenSslScrypt(&b.headers[l][0], outOpenSsl[l]))
                    state.SkipWithError("EVP_PBE_scrypt failed");
        const std::chrono::nanoseconds t2 = ThreadTime();
        if (fCore) {
            ScryptLanesRunCore(ScryptLanesBestForm(), BATCHES * 4096, vCoreBlocks.data());
            unsigned char block[128];
            unsigned char outEnds[32];
            for (HeaderBatch& b : vBatches)
                for (int l = 0; l < nBatch; l++) {
                    Pbkdf2HmacSha256(&b.headers[l][0], 80, &b.headers[l][0], 80, 1, block, 128);
                    Pbkdf2HmacSha256(&b.headers[l][0], 80, block, 128, 1, outEnds, 32);
                    benchmark::DoNotOptimize(outEnds);
                }
            benchmark::DoNotOptimize(vCoreBlocks.data());
        }
        const std::chrono::nanoseconds t3 = ThreadTime();
        timeMiner += t1 - t0;
        timeOpenSsl += t2 - t1;
        timeLimit += t3 - t2;
        nHashes += BATCHES * nBatch;
        // The last batch of each side holds the same headers.
        if (std::memcmp(outMiner, outOpenSsl, 32 * static_cast<size_t>(nBatch)) != 0) {
            state.SkipWithError("the two hashes differ");
            break;
        }
    }
    const double dMiner = std::chrono::duration<double>(timeMiner).count();
    const double dOpenSsl = std::chrono::duration<double>(timeOpenSsl).count();
    const double dLimit = std::chrono::duration<double>(timeLimit).count();
    if (dMiner > 0 && dOpenSsl > 0) {
        state.counters["miner_hps"] = static_cast<double>(nHashes) / dMiner;
        state.counters["openssl_hps"] = static_cast<double>(nHashes) / dOpenSsl;
        state.counters["ratio"] = dOpenSsl / dMiner;
        if (fCore && dLimit > 0) {
            state.counters["salsa_limit_hps"] = static_cast<double>(nHashes) / dLimit;
            state.counters["of_limit"] = dLimit / dMiner;
        }
    }
    state.SetLabel(ScryptLanesFormName(ScryptLanesBestForm()));
}
BENCHMARK(BM_MinerAgainstOpenSsl)->Unit(benchmark::kMillisecond);

} // namespace
