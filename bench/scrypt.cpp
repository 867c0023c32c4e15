// The proof-of-work hash against OpenSSL's scrypt with the same parameters (N = 1024, r = 1, p = 1),
// on the same 80-byte headers, one hash per iteration on one thread; and the mixing loop in its two
// forms.

#include "crypto/scrypt.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

// A header-like input whose nonce field (the last four bytes) changes from one hash to the next.
struct HeaderSource
{
    unsigned char header[80];
    uint32_t nNonce = 0;
    HeaderSource()
    {
        for (int i = 0; i < 80; i++)
            header[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    const unsigned char* Next()
    {
        nNonce++;
        std::memcpy(header + 76, &nNonce, 4);
        return header;
    }
};

void BM_ScryptHash(benchmark::State& state)
{
    HeaderSource source;
    unsigned char out[32];
    for (auto _ : state) {
        ScryptHash(source.Next(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScryptHash);

void BM_ScryptHashWithScratchpad(benchmark::State& state)
{
    HeaderSource source;
    std::vector<unsigned char> scratchpad(SCRYPT_SCRATCHPAD_SIZE);
    unsigned char out[32];
    for (auto _ : state) {
        ScryptHashWithScratchpad(source.Next(), out, scratchpad.data());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScryptHashWithScratchpad);

void BM_OpenSslScrypt(benchmark::State& state)
{
    HeaderSource source;
    unsigned char out[32];
    for (auto _ : state) {
        const unsigned char* h = source.Next();
        if (EVP_PBE_scrypt(reinterpret_cast<const char*>(h), 80, h, 80, 1024, 1, 1, 0, out, 32) != 1)
            state.SkipWithError("EVP_PBE_scrypt failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenSslScrypt);

// The mixing loop alone: the one the hash runs (assembly on x86-64) and the portable one.
void BM_Romix(benchmark::State& state, void (*romix)(uint32_t*, uint32_t*))
{
    std::vector<uint32_t> scratchpad(32 * 1024 + 16); // 1024 blocks and room to align them to 64
    uint32_t* V =
        reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(scratchpad.data()) + 63) & ~uintptr_t(63));
    alignas(64) uint32_t X[32];
    for (int k = 0; k < 32; k++)
        X[k] = static_cast<uint32_t>(k * 2654435761u);
    for (auto _ : state) {
        romix(X, V);
        benchmark::DoNotOptimize(X);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Romix, fast, ScryptRomix);
BENCHMARK_CAPTURE(BM_Romix, portable, ScryptRomixPortable);

} // namespace
