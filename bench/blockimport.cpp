// The import's search for the network magic over a file in memory: plain bytes that never begin the
// magic, and the worst case, bytes that all begin it (every one a false start).

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "chain/blockimport.h"
#include "chain/chainparams.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

void SearchFile(benchmark::State& state, unsigned char chFill)
{
    std::memcpy(pchMessageMagic, TEST_MESSAGE_MAGIC, sizeof(pchMessageMagic));
    std::vector<unsigned char> vch(static_cast<size_t>(state.range(0)), chFill);
    for (auto _ : state) {
        FILE* file = fmemopen(vch.data(), vch.size(), "rb");
        uint64_t nPos = 0;
        benchmark::DoNotOptimize(SeekNextBlockMagic(file, nPos));
        fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_MagicSearchPlainBytes(benchmark::State& state)
{
    SearchFile(state, 0x00);
}

void BM_MagicSearchFalseStarts(benchmark::State& state)
{
    SearchFile(state, TEST_MESSAGE_MAGIC[0]);
}

} // namespace

BENCHMARK(BM_MagicSearchPlainBytes)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_MagicSearchFalseStarts)->Arg(1 << 20)->Arg(16 << 20);
