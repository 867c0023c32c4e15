// The byte layer under load: writing and reading records through CDataStream, hashing serialized
// records through CHashStream, double SHA-256 of a block header, and the compact target form; the
// identity hash of a transaction of many outputs computed afresh and answered again as remembered.

#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "script/transaction.h"
#include "serialize/streams.h"

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {
// A record of the shape of a transaction input: a 36-byte reference, a script, a sequence number.
struct CBenchInput
{
    uint256 hashPrev;
    uint32_t n = 0;
    std::vector<unsigned char> script;
    uint32_t nSequence = 0xffffffff;
    // This one list drives writing, reading and sizing, so its order is the byte layout: the
    // 32-byte hash, 4 bytes of n, the script behind its length, then 4 bytes of nSequence.
    IMPLEMENT_SERIALIZE(READWRITE(hashPrev); READWRITE(n); READWRITE(script); READWRITE(nSequence);)
};

std::vector<CBenchInput> MakeInputs(size_t nCount)
{
    std::vector<CBenchInput> v(nCount);
    for (size_t i = 0; i < nCount; i++) {
        // The multiplier is odd, so different indexes give different hashes; record 0 gets the
        // zero hash.
        v[i].hashPrev = uint256(i * 2654435761u);
        v[i].n = static_cast<uint32_t>(i);
        // The fill byte is the index modulo 256, so record 256 repeats the script bytes of record
        // 0, while the length stays at 107 for an even load.
        v[i].script.assign(107, static_cast<unsigned char>(i));
    }
    return v;
}

void BM_WriteInputs(benchmark::State& state)
{
    std::vector<CBenchInput> v = MakeInputs(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new stream for each iteration: one kept outside the loop would gather another copy of
        // the records every round. Its construction is therefore part of the measured time.
        CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        ss << v;
        benchmark::DoNotOptimize(ss.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SerializedSize(v));
}
BENCHMARK(BM_WriteInputs)->Arg(10)->Arg(1000);

void BM_ReadInputs(benchmark::State& state)
{
    std::vector<CBenchInput> v = MakeInputs(static_cast<size_t>(state.range(0)));
    CDataStream ssSource(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ssSource << v;
    for (auto _ : state) {
        // Reading uses a stream up, so each iteration builds its own from the full range. ssSource
        // itself is never read from, which keeps its size right for the byte count after the loop.
        CDataStream ss(ssSource.begin(), ssSource.end(), SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        std::vector<CBenchInput> back;
        ss >> back;
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ssSource.size()));
}
BENCHMARK(BM_ReadInputs)->Arg(10)->Arg(1000);

void BM_HashOfSerialized(benchmark::State& state)
{
    std::vector<CBenchInput> v = MakeInputs(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HashOfSerialized(v));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SerializedSize(v));
}
BENCHMARK(BM_HashOfSerialized)->Arg(2)->Arg(1000);

void BM_DoubleSha256Header(benchmark::State& state)
{
    unsigned char header[80];
    // The sum is cut to one byte: i = 7 gives 270, stored as 14.
    for (int i = 0; i < 80; i++)
        header[i] = static_cast<unsigned char>(i * 37 + 11);
    for (auto _ : state) {
        uint256 h = DoubleSha256(header, header + sizeof(header));
        // Feeding a byte of the result back makes each hash depend on the one before, so the calls
        // can neither be folded into one nor overlap freely.
        header[0] = h.begin()[0];
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_DoubleSha256Header);

void BM_CompactRoundTrip(benchmark::State& state)
{
    // The size byte is 0x1e and the mantissa 0x0ffff0. Its top byte, 0x0f, is neither zero nor
    // carries the sign bit 0x80, so encoding gives back the same value and every round does equal
    // work.
    uint32_t nBits = 0x1e0ffff0;
    for (auto _ : state) {
        CBigNum bn;
        bn.SetCompactBits(nBits);
        nBits = bn.GetCompactBits();
        benchmark::DoNotOptimize(nBits);
    }
}
BENCHMARK(BM_CompactRoundTrip);

// A transaction of one input and nOutputs pay-to-key-hash shaped outputs.
CTransaction MakeWideTransaction(int nOutputs)
{
    // Only the lengths, 107 and 25 bytes, follow real scripts; the repeated bytes are filler,
    // which is enough because these scripts are hashed and never run.
    const std::vector<unsigned char> vchSig(107, 0x30), vchKeyHash(25, 0x76);
    CTransaction tx;
    tx.vin.push_back(CTxIn(uint256(7), 0, CScript(vchSig.begin(), vchSig.end())));
    for (int i = 0; i < nOutputs; i++)
        tx.vout.push_back(CTxOut(1000 + i, CScript(vchKeyHash.begin(), vchKeyHash.end())));
    return tx;
}

void BM_TransactionHashComputed(benchmark::State& state)
{
    const CTransaction tx = MakeWideTransaction((int)state.range(0));
    // Hashing the serialized form directly goes around GetHash(), so the whole transaction is
    // serialized again in each iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(HashOfSerialized(tx));
}
BENCHMARK(BM_TransactionHashComputed)->Arg(100)->Arg(300)->Arg(1000)->Arg(2500);

void BM_TransactionHashRemembered(benchmark::State& state)
{
    const CTransaction tx = MakeWideTransaction((int)state.range(0));
    // The first call does the computing before the clock starts, which leaves only the remembered
    // answer to be timed.
    tx.GetHash();
    for (auto _ : state)
        benchmark::DoNotOptimize(tx.GetHash());
}
BENCHMARK(BM_TransactionHashRemembered)->Arg(100)->Arg(300)->Arg(1000)->Arg(2500);
} // namespace
