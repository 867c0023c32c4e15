#include "crypto/scryptlanes.h"

#include "crypto/scrypt.h"
#include "util/check.h"
#include "util/endian.h"

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define SOLVENAR_SCRYPT_LANES_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr int SCRYPT_N = 1024;
constexpr size_t SCRYPT_BLOCK_BYTES = 128;
constexpr size_t SCRYPT_HEADER_BYTES = 80;
// Headers of one pass of the AVX-512VL form, one per 32-bit lane.
constexpr int AVX512_LANES = 8;
// Pairs of hashes of one pass of the AVX2 form (chosen by measurement: see the miner's benchmark).
constexpr int AVX2_PAIRS = 3;

unsigned char* AlignUp64(void* p)
{
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
}

void ScryptHashLanesScalar(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders,
                           void* pScratchpad)
{
    for (int l = 0; l < nHeaders; l++)
        ScryptHashWithScratchpad(pHeaders + l * SCRYPT_HEADER_BYTES, pOutputs + l * 32, pScratchpad);
}

#ifdef SOLVENAR_SCRYPT_LANES_AVX2

// The AVX-512VL form: one vector holds the same 32-bit word of the eight lanes' states, a state of
// 16 words is 16 vectors. AVX-512VL rotates in one instruction and has 32 vector registers, enough
// to keep the whole state of a Salsa20/8 step in registers; the words of the second loop's blocks
// come in by gathers.
#define LANES_QR(b, a, d, k) b = _mm256_xor_si256(b, LANES_ROTL(_mm256_add_epi32(a, d), k))

#define LANES_DEFINE_FUNCTIONS(TARGET, SUFFIX)                                                               \
    /* B = Salsa20/8(B XOR C) + (B XOR C), in every lane. */                                                 \
    __attribute__((target(TARGET), always_inline)) inline void Salsa208XorLanes##SUFFIX(__m256i B[16],       \
                                                                                        const __m256i C[16]) \
    {                                                                                                        \
        __m256i x0 = B[0] = _mm256_xor_si256(B[0], C[0]);                                                    \
        __m256i x1 = B[1] = _mm256_xor_si256(B[1], C[1]);                                                    \
        __m256i x2 = B[2] = _mm256_xor_si256(B[2], C[2]);                                                    \
        __m256i x3 = B[3] = _mm256_xor_si256(B[3], C[3]);                                                    \
        __m256i x4 = B[4] = _mm256_xor_si256(B[4], C[4]);                                                    \
        __m256i x5 = B[5] = _mm256_xor_si256(B[5], C[5]);                                                    \
        __m256i x6 = B[6] = _mm256_xor_si256(B[6], C[6]);                                                    \
        __m256i x7 = B[7] = _mm256_xor_si256(B[7], C[7]);                                                    \
        __m256i x8 = B[8] = _mm256_xor_si256(B[8], C[8]);                                                    \
        __m256i x9 = B[9] = _mm256_xor_si256(B[9], C[9]);                                                    \
        __m256i x10 = B[10] = _mm256_xor_si256(B[10], C[10]);                                                \
        __m256i x11 = B[11] = _mm256_xor_si256(B[11], C[11]);                                                \
        __m256i x12 = B[12] = _mm256_xor_si256(B[12], C[12]);                                                \
        __m256i x13 = B[13] = _mm256_xor_si256(B[13], C[13]);                                                \
        __m256i x14 = B[14] = _mm256_xor_si256(B[14], C[14]);                                                \
        __m256i x15 = B[15] = _mm256_xor_si256(B[15], C[15]);                                                \
        for (int i = 0; i < 8; i += 2) {                                                                     \
            /* Columns. */                                                                                   \
            LANES_QR(x4, x0, x12, 7);                                                                        \
            LANES_QR(x9, x5, x1, 7);                                                                         \
            LANES_QR(x14, x10, x6, 7);                                                                       \
            LANES_QR(x3, x15, x11, 7);                                                                       \
            LANES_QR(x8, x4, x0, 9);                                                                         \
            LANES_QR(x13, x9, x5, 9);                                                                        \
            LANES_QR(x2, x14, x10, 9);                                                                       \
            LANES_QR(x7, x3, x15, 9);                                                                        \
            LANES_QR(x12, x8, x4, 13);                                                                       \
            LANES_QR(x1, x13, x9, 13);                                                                       \
            LANES_QR(x6, x2, x14, 13);                                                                       \
            LANES_QR(x11, x7, x3, 13);                                                                       \
            LANES_QR(x0, x12, x8, 18);                                                                       \
            LANES_QR(x5, x1, x13, 18);                                                                       \
            LANES_QR(x10, x6, x2, 18);                                                                       \
            LANES_QR(x15, x11, x7, 18);                                                                      \
            /* Rows. */                                                                                      \
            LANES_QR(x1, x0, x3, 7);                                                                         \
            LANES_QR(x6, x5, x4, 7);                                                                         \
            LANES_QR(x11, x10, x9, 7);                                                                       \
            LANES_QR(x12, x15, x14, 7);                                                                      \
            LANES_QR(x2, x1, x0, 9);                                                                         \
            LANES_QR(x7, x6, x5, 9);                                                                         \
            LANES_QR(x8, x11, x10, 9);                                                                       \
            LANES_QR(x13, x12, x15, 9);                                                                      \
            LANES_QR(x3, x2, x1, 13);                                                                        \
            LANES_QR(x4, x7, x6, 13);                                                                        \
            LANES_QR(x9, x8, x11, 13);                                                                       \
            LANES_QR(x14, x13, x12, 13);                                                                     \
            LANES_QR(x0, x3, x2, 18);                                                                        \
            LANES_QR(x5, x4, x7, 18);                                                                        \
            LANES_QR(x10, x9, x8, 18);                                                                       \
            LANES_QR(x15, x14, x13, 18);                                                                     \
        }                                                                                                    \
        B[0] = _mm256_add_epi32(B[0], x0);                                                                   \
        B[1] = _mm256_add_epi32(B[1], x1);                                                                   \
        B[2] = _mm256_add_epi32(B[2], x2);                                                                   \
        B[3] = _mm256_add_epi32(B[3], x3);                                                                   \
        B[4] = _mm256_add_epi32(B[4], x4);                                                                   \
        B[5] = _mm256_add_epi32(B[5], x5);                                                                   \
        B[6] = _mm256_add_epi32(B[6], x6);                                                                   \
        B[7] = _mm256_add_epi32(B[7], x7);                                                                   \
        B[8] = _mm256_add_epi32(B[8], x8);                                                                   \
        B[9] = _mm256_add_epi32(B[9], x9);                                                                   \
        B[10] = _mm256_add_epi32(B[10], x10);                                                                \
        B[11] = _mm256_add_epi32(B[11], x11);                                                                \
        B[12] = _mm256_add_epi32(B[12], x12);                                                                \
        B[13] = _mm256_add_epi32(B[13], x13);                                                                \
        B[14] = _mm256_add_epi32(B[14], x14);                                                                \
        B[15] = _mm256_add_epi32(B[15], x15);                                                                \
    }                                                                                                        \
                                                                                                             \
    /* ROMix (N = 1024, r = 1) of the eight lanes of X. V holds 1024 blocks of 32 vectors (1 MiB),           \
       32-byte aligned: block i, word k, lane l is the 32-bit word (i * 32 + k) * 8 + l. In the second       \
       loop each lane reads its own block, so the words of a block come in by gathers whose index is         \
       j * 256 + l. */                                                                                       \
    __attribute__((target(TARGET))) void ScryptRomixLanes##SUFFIX(__m256i X[32], __m256i* V)                 \
    {                                                                                                        \
        for (int i = 0; i < SCRYPT_N; i++) {                                                                 \
            __m256i* Vi = V + i * 32;                                                                        \
            for (int k = 0; k < 32; k++)                                                                     \
                _mm256_store_si256(&Vi[k], X[k]);                                                            \
            Salsa208XorLanes##SUFFIX(&X[0], &X[16]);                                                         \
            Salsa208XorLanes##SUFFIX(&X[16], &X[0]);                                                         \
        }                                                                                                    \
        const __m256i vLane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);                                     \
        const __m256i vMask = _mm256_set1_epi32(SCRYPT_N - 1);                                               \
        const int* pV = reinterpret_cast<const int*>(V);                                                     \
        for (int i = 0; i < SCRYPT_N; i++) {                                                                 \
            const __m256i vIndex =                                                                           \
                _mm256_add_epi32(_mm256_slli_epi32(_mm256_and_si256(X[16], vMask), 8), vLane);               \
            for (int k = 0; k < 32; k++)                                                                     \
                X[k] = _mm256_xor_si256(X[k], _mm256_i32gather_epi32(pV + k * 8, vIndex, 4));                \
            Salsa208XorLanes##SUFFIX(&X[0], &X[16]);                                                         \
            Salsa208XorLanes##SUFFIX(&X[16], &X[0]);                                                         \
        }                                                                                                    \
    }

#define LANES_ROTL(v, k) _mm256_rol_epi32((v), (k))
LANES_DEFINE_FUNCTIONS("avx2,avx512f,avx512vl", Avx512)
#undef LANES_ROTL
#undef LANES_DEFINE_FUNCTIONS
#undef LANES_QR

// PBKDF2 of each lane's header into its block, the vector ROMix of all lanes, PBKDF2 of the results.
// Lanes without a header of their own hash a copy of the first one; their results are dropped.
void ScryptHashLanesAvx512(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders,
                           void* pScratchpad)
{
    unsigned char B[AVX512_LANES][SCRYPT_BLOCK_BYTES];
    HmacSha256Context keyed[AVX512_LANES];
    for (int l = 0; l < AVX512_LANES; l++) {
        const unsigned char* pHeader = pHeaders + (l < nHeaders ? l : 0) * SCRYPT_HEADER_BYTES;
        HmacSha256Init(&keyed[l], pHeader, SCRYPT_HEADER_BYTES);
        Pbkdf2HmacSha256OneIteration(keyed[l], pHeader, SCRYPT_HEADER_BYTES, B[l], SCRYPT_BLOCK_BYTES);
    }

    // Word k of every lane into row k, which is vector k.
    alignas(32) uint32_t vWords[32][AVX512_LANES];
    for (int k = 0; k < 32; k++)
        for (int l = 0; l < AVX512_LANES; l++)
            vWords[k][l] = ReadLittleEndian32(&B[l][4 * k]);
    __m256i* X = reinterpret_cast<__m256i*>(vWords);
    __m256i* V = reinterpret_cast<__m256i*>(AlignUp64(pScratchpad));
    ScryptRomixLanesAvx512(X, V);

    for (int l = 0; l < nHeaders; l++) {
        for (int k = 0; k < 32; k++)
            WriteLittleEndian32(&B[l][4 * k], vWords[k][l]);
        Pbkdf2HmacSha256OneIteration(keyed[l], B[l], SCRYPT_BLOCK_BYTES, pOutputs + l * 32, 32);
    }
    OPENSSL_cleanse(keyed, sizeof(keyed));
}

// The AVX-512VL core alone: nCalls steps on the eight lanes of X, the halves taking turns.
__attribute__((target("avx2,avx512f,avx512vl"))) void RunCoreAvx512(__m256i X[32], int nCalls)
{
    for (int i = 0; i < nCalls; i++) {
        if (i % 2 == 0)
            Salsa208XorLanesAvx512(&X[0], &X[16]);
        else
            Salsa208XorLanesAvx512(&X[16], &X[0]);
    }
}

// The AVX2 form, without gathers: each 128-bit half of a vector holds four words of one hash, so a
// vector holds a pair of hashes and a 16-word Salsa20 state is four vectors. The words sit in the
// rows of the usual diagonal order, so that each quarter-round step of the column round is one
// operation on whole rows and a rotation of the words inside three rows turns the rows into those
// of the row round (and back):
//   row 0: words 0 5 10 15, row 1: 4 9 14 3, row 2: 8 13 2 7, row 3: 12 1 6 11.
// AVX2_PAIRS pairs run interleaved, round by round, so that their independent chains of dependent
// operations fill the vector units; in the first loop of ROMix each pair is a few rounds behind the
// one before (see ScryptRomixPairsAvx2). Each pair has a scratchpad of its own (1024 blocks of 8 rows of
// 32 bytes, the rows as they are in the vectors): storing a row is one store, with no extraction of
// its halves, and reading one is a blend of two rows, which takes none of the shuffle units the
// rounds are bound by (measured faster than a scratchpad per hash with 128-bit halves, whose reads
// touch half as many cache lines).

// The word of a 16-word state at each place (row * 4 + column) of the four rows.
constexpr int PAIR_ROW_WORDS[16] = {0, 5, 10, 15, 4, 9, 14, 3, 8, 13, 2, 7, 12, 1, 6, 11};

#define PAIRS_ROTL(v, k) _mm256_or_si256(_mm256_slli_epi32((v), (k)), _mm256_srli_epi32((v), 32 - (k)))
#define PAIRS_EACH _Pragma("GCC unroll 8") for (int p = 0; p < N; p++)

// One round on whole rows in every pair, then the rotation of the words inside rows q, r and s that
// turns the rows into those of the other round: the column round is (a, b, c, d), the row round
// the same with the second and fourth rows swapped, (a, d, c, b).
template <int N>
__attribute__((target("avx2"), always_inline)) inline void PairsRound(__m256i* a, __m256i* q, __m256i* r,
                                                                      __m256i* s)
{
    PAIRS_EACH q[p] = _mm256_xor_si256(q[p], PAIRS_ROTL(_mm256_add_epi32(a[p], s[p]), 7));
    PAIRS_EACH r[p] = _mm256_xor_si256(r[p], PAIRS_ROTL(_mm256_add_epi32(q[p], a[p]), 9));
    PAIRS_EACH s[p] = _mm256_xor_si256(s[p], PAIRS_ROTL(_mm256_add_epi32(r[p], q[p]), 13));
    PAIRS_EACH a[p] = _mm256_xor_si256(a[p], PAIRS_ROTL(_mm256_add_epi32(s[p], r[p]), 18));
    PAIRS_EACH
    {
        q[p] = _mm256_shuffle_epi32(q[p], 0x93);
        r[p] = _mm256_shuffle_epi32(r[p], 0x4e);
        s[p] = _mm256_shuffle_epi32(s[p], 0x39);
    }
}

// One Salsa20/8 step of BlockMix in every pair: X[p][O..O+3] = Salsa20/8(H XOR G) + (H XOR G), with H
// the half at O (0: the first 64 bytes, 4: the second) and G the other half.
template <int N, int O>
__attribute__((target("avx2"), always_inline)) inline void Salsa208XorPairs(__m256i (*X)[8])
{
    constexpr int G = 4 - O;
    __m256i a[N], b[N], c[N], d[N];
    PAIRS_EACH
    {
        a[p] = X[p][O + 0] = _mm256_xor_si256(X[p][O + 0], X[p][G + 0]);
        b[p] = X[p][O + 1] = _mm256_xor_si256(X[p][O + 1], X[p][G + 1]);
        c[p] = X[p][O + 2] = _mm256_xor_si256(X[p][O + 2], X[p][G + 2]);
        d[p] = X[p][O + 3] = _mm256_xor_si256(X[p][O + 3], X[p][G + 3]);
    }
    _Pragma("GCC unroll 4") for (int i = 0; i < 8; i += 2)
    {
        PairsRound<N>(a, b, c, d); // columns
        PairsRound<N>(a, d, c, b); // rows
    }
    PAIRS_EACH
    {
        X[p][O + 0] = _mm256_add_epi32(X[p][O + 0], a[p]);
        X[p][O + 1] = _mm256_add_epi32(X[p][O + 1], b[p]);
        X[p][O + 2] = _mm256_add_epi32(X[p][O + 2], c[p]);
        X[p][O + 3] = _mm256_add_epi32(X[p][O + 3], d[p]);
    }
}

// The phase of pair p of n in the staggered ROMix: the round of a BlockMix (of 16) at which the pair
// starts each of its iterations, spread evenly.
constexpr int PairPhase(int n, int p)
{
    return (16 * p + n / 2) / n;
}

// The blocks of pair p that its two hashes read next: word 16 of each hash, the first of the second
// half, is the first word of row 4.
template <int N>
__attribute__((target("avx2"), always_inline)) inline void PairsBlocks(__m256i (*X)[8], const __m256i* V, int p,
                                                                       const char** pLow, const char** pHigh)
{
    const __m256i x4 = X[p][4];
    const uint32_t jLow = static_cast<uint32_t>(_mm256_cvtsi256_si32(x4)) & (SCRYPT_N - 1);
    const uint32_t jHigh = static_cast<uint32_t>(_mm256_extract_epi32(x4, 4)) & (SCRYPT_N - 1);
    *pLow = reinterpret_cast<const char*>(V + (size_t(p) * SCRYPT_N + jLow) * 8);
    *pHigh = reinterpret_cast<const char*>(V + (size_t(p) * SCRYPT_N + jHigh) * 8);
}

// What a slot of the ROMix does where an iteration starts: FIRST and STORE store the block
// (FIRST is the first loop's first slot, whose pairs start at their phase), LOAD reads the blocks
// of the second loop, LAST only ends the iterations the slot before began.
enum class PairsSlotKind { FIRST, STORE, LOAD, LAST };

// A slot of the ROMix: sixteen rounds (one BlockMix) of every pair, in which pair p starts
// iteration i at its phase when STAGGERED and at the slot's start when not. a, b, c and d hold the
// rows of each pair's running step from one slot to the next. Rounds, ends of steps and starts of
// iterations are chosen while compiling: every condition below is a constant once the loops over
// the rounds and pairs are unrolled.
template <int N, PairsSlotKind KIND, bool STAGGERED>
__attribute__((target("avx2"), always_inline)) inline void PairsSlot(__m256i (*X)[8], __m256i* V, int i,
                                                                     __m256i* a, __m256i* b, __m256i* c,
                                                                     __m256i* d)
{
#define PAIRS_PHASE(p) (STAGGERED ? PairPhase(N, p) : 0)
#define PAIRS_ACTIVE(p, r)                                                                                   \
    ((KIND != PairsSlotKind::FIRST || (r) >= PAIRS_PHASE(p)) && (KIND != PairsSlotKind::LAST || (r) < PAIRS_PHASE(p)))
#define PAIRS_T(p, r) (((r) - PAIRS_PHASE(p) + 16) % 16)
    _Pragma("GCC unroll 16") for (int r = 0; r < 16; r++)
    {
        PAIRS_EACH
        {
            if (!PAIRS_ACTIVE(p, r)) continue;
            const int t = PAIRS_T(p, r);
            if (t == 0 && KIND != PairsSlotKind::LOAD) {
                __m256i* Vi = V + (size_t(p) * SCRYPT_N + i) * 8;
                _Pragma("GCC unroll 8") for (int k = 0; k < 8; k++)
                    _mm256_store_si256(Vi + k, X[p][k]);
                _Pragma("GCC unroll 4") for (int k = 0; k < 4; k++)
                    X[p][k] = _mm256_xor_si256(X[p][k], X[p][4 + k]);
            } else if (t == 0) {
                // X ^= the blocks, the low half of each row from the low hash's block and the high
                // half from the high hash's, kept in registers for the step's first rows.
                const char* VLow;
                const char* VHigh;
                PairsBlocks<N>(X, V, p, &VLow, &VHigh);
                __m256i h[8];
                _Pragma("GCC unroll 8") for (int k = 0; k < 8; k++)
                    h[k] = _mm256_xor_si256(
                        X[p][k],
                        _mm256_blend_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(VLow) + k),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(VHigh) + k), 0xf0));
                _Pragma("GCC unroll 4") for (int k = 0; k < 4; k++)
                {
                    X[p][4 + k] = h[4 + k];
                    X[p][k] = _mm256_xor_si256(h[k], h[4 + k]);
                }
            } else if (t == 8) {
                X[p][0] = _mm256_add_epi32(X[p][0], a[p]);
                X[p][1] = _mm256_add_epi32(X[p][1], b[p]);
                X[p][2] = _mm256_add_epi32(X[p][2], c[p]);
                X[p][3] = _mm256_add_epi32(X[p][3], d[p]);
                _Pragma("GCC unroll 4") for (int k = 0; k < 4; k++)
                    X[p][4 + k] = _mm256_xor_si256(X[p][4 + k], X[p][k]);
            }
            if (t == 0 || t == 8) {
                const int O = t == 0 ? 0 : 4;
                a[p] = X[p][O + 0];
                b[p] = X[p][O + 1];
                c[p] = X[p][O + 2];
                d[p] = X[p][O + 3];
            }
        }
        // One round in every active pair: columns (a, b, c, d) at even rounds of its step, rows
        // (a, d, c, b) at odd ones.
#define PAIRS_Q(p, r) (PAIRS_T(p, r) % 2 == 0 ? b : d)
#define PAIRS_S(p, r) (PAIRS_T(p, r) % 2 == 0 ? d : b)
        PAIRS_EACH if (PAIRS_ACTIVE(p, r)) PAIRS_Q(p, r)[p] = _mm256_xor_si256(
            PAIRS_Q(p, r)[p], PAIRS_ROTL(_mm256_add_epi32(a[p], PAIRS_S(p, r)[p]), 7));
        PAIRS_EACH if (PAIRS_ACTIVE(p, r)) c[p] = _mm256_xor_si256(
            c[p], PAIRS_ROTL(_mm256_add_epi32(PAIRS_Q(p, r)[p], a[p]), 9));
        PAIRS_EACH if (PAIRS_ACTIVE(p, r)) PAIRS_S(p, r)[p] = _mm256_xor_si256(
            PAIRS_S(p, r)[p], PAIRS_ROTL(_mm256_add_epi32(c[p], PAIRS_Q(p, r)[p]), 13));
        PAIRS_EACH if (PAIRS_ACTIVE(p, r)) a[p] = _mm256_xor_si256(
            a[p], PAIRS_ROTL(_mm256_add_epi32(PAIRS_S(p, r)[p], c[p]), 18));
        PAIRS_EACH if (PAIRS_ACTIVE(p, r))
        {
            PAIRS_Q(p, r)[p] = _mm256_shuffle_epi32(PAIRS_Q(p, r)[p], 0x93);
            c[p] = _mm256_shuffle_epi32(c[p], 0x4e);
            PAIRS_S(p, r)[p] = _mm256_shuffle_epi32(PAIRS_S(p, r)[p], 0x39);
        }
#undef PAIRS_Q
#undef PAIRS_S
        PAIRS_EACH if (PAIRS_ACTIVE(p, r) && PAIRS_T(p, r) == 15)
        {
            X[p][4] = _mm256_add_epi32(X[p][4], a[p]);
            X[p][5] = _mm256_add_epi32(X[p][5], b[p]);
            X[p][6] = _mm256_add_epi32(X[p][6], c[p]);
            X[p][7] = _mm256_add_epi32(X[p][7], d[p]);
            if (KIND == PairsSlotKind::LOAD) {
                // The blocks of the next iteration: their index is known from here on.
                const char* VLow;
                const char* VHigh;
                PairsBlocks<N>(X, V, p, &VLow, &VHigh);
                _Pragma("GCC unroll 4") for (int k = 0; k < 4; k++)
                {
                    _mm_prefetch(VLow + 64 * k, _MM_HINT_T0);
                    _mm_prefetch(VHigh + 64 * k, _MM_HINT_T0);
                }
            }
        }
    }
#undef PAIRS_T
#undef PAIRS_ACTIVE
#undef PAIRS_PHASE
}

// ROMix (N = 1024, r = 1) of the 2N hashes in X: pair p in X[p], rows 0..3 the first half of the
// block and rows 4..7 the second, the low 128 bits hash 2p and the high ones hash 2p + 1. V holds the
// scratchpads of the pairs one after the other, 256 KiB each, 64-byte aligned, in whole rows of the
// pair: row k of block i of pair p is the 256-bit word (p * 1024 + i) * 8 + k. The first loop stores
// each row as it is; the second loop takes the low half of a row of the low hash's block and the high
// half of the same row of the high hash's block in one blend.
// In the first loop the pairs run a part of a BlockMix apart (their phases), so that the starts and
// ends of their steps fall in different rounds, and the slot after it brings them back in line. The
// second loop runs them in lockstep: there a pair that waits for its blocks holds up the rounds of
// the others that come after it in the window (measured slower when staggered), so all of them
// wait once, together; each pair asks for its next blocks (prefetches) as soon as the index is known.
template <int N> __attribute__((target("avx2"))) void ScryptRomixPairsAvx2(__m256i (*X)[8], __m256i* V)
{
    __m256i a[N], b[N], c[N], d[N];
    PairsSlot<N, PairsSlotKind::FIRST, true>(X, V, 0, a, b, c, d);
    for (int i = 1; i < SCRYPT_N; i++)
        PairsSlot<N, PairsSlotKind::STORE, true>(X, V, i, a, b, c, d);
    PairsSlot<N, PairsSlotKind::LAST, true>(X, V, 0, a, b, c, d);
    for (int i = 0; i < SCRYPT_N; i++)
        PairsSlot<N, PairsSlotKind::LOAD, false>(X, V, i, a, b, c, d);
}

#undef PAIRS_EACH
#undef PAIRS_ROTL

// PBKDF2 of each header into its block, ROMix of N pairs, PBKDF2 of the results, for 2N - 1 or 2N
// headers (with an odd count the last high half hashes a copy of the first header; its result is
// dropped).
template <int N>
void ScryptHashPairsAvx2(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders,
                         void* pScratchpad)
{
    // The header keys both PBKDF2 ends of its hash: keyed once.
    unsigned char B[2 * N][SCRYPT_BLOCK_BYTES];
    HmacSha256Context keyed[2 * N];
    for (int h = 0; h < 2 * N; h++) {
        const unsigned char* pHeader = pHeaders + (h < nHeaders ? h : 0) * SCRYPT_HEADER_BYTES;
        HmacSha256Init(&keyed[h], pHeader, SCRYPT_HEADER_BYTES);
        Pbkdf2HmacSha256OneIteration(keyed[h], pHeader, SCRYPT_HEADER_BYTES, B[h], SCRYPT_BLOCK_BYTES);
    }

    // Place q of half f of hash 2p + s, row f * 4 + q / 4 of pair p, column q % 4 of the half s of
    // the vector, holds the word PAIR_ROW_WORDS[q] of that half.
    alignas(32) uint32_t vRows[N][8][8];
    for (int h = 0; h < 2 * N; h++)
        for (int f = 0; f < 2; f++)
            for (int q = 0; q < 16; q++)
                vRows[h / 2][f * 4 + q / 4][(h % 2) * 4 + q % 4] =
                    ReadLittleEndian32(&B[h][4 * (f * 16 + PAIR_ROW_WORDS[q])]);
    ScryptRomixPairsAvx2<N>(reinterpret_cast<__m256i(*)[8]>(vRows),
                            reinterpret_cast<__m256i*>(AlignUp64(pScratchpad)));

    for (int h = 0; h < nHeaders; h++) {
        for (int f = 0; f < 2; f++)
            for (int q = 0; q < 16; q++)
                WriteLittleEndian32(&B[h][4 * (f * 16 + PAIR_ROW_WORDS[q])],
                                    vRows[h / 2][f * 4 + q / 4][(h % 2) * 4 + q % 4]);
        Pbkdf2HmacSha256OneIteration(keyed[h], B[h], SCRYPT_BLOCK_BYTES, pOutputs + h * 32, 32);
    }
    OPENSSL_cleanse(keyed, sizeof(keyed));
}

// The AVX2 core alone: nCalls steps on the N pairs of X, the halves taking turns as in BlockMix.
template <int N> __attribute__((target("avx2"))) void RunCorePairsAvx2(__m256i (*X)[8], int nCalls)
{
    for (int i = 0; i + 1 < nCalls; i += 2) {
        Salsa208XorPairs<N, 0>(X);
        Salsa208XorPairs<N, 4>(X);
    }
    if (nCalls % 2 != 0) Salsa208XorPairs<N, 0>(X);
}

// Up to 2 * AVX2_PAIRS headers in as few pairs as they need.
void ScryptHashLanesAvx2(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders,
                         void* pScratchpad)
{
    static_assert(AVX2_PAIRS >= 1 && AVX2_PAIRS <= 4);
    switch ((nHeaders + 1) / 2) {
    case 1:
        ScryptHashPairsAvx2<1>(pHeaders, pOutputs, nHeaders, pScratchpad);
        break;
    case 2:
        ScryptHashPairsAvx2<std::min(2, AVX2_PAIRS)>(pHeaders, pOutputs, nHeaders, pScratchpad);
        break;
    case 3:
        ScryptHashPairsAvx2<std::min(3, AVX2_PAIRS)>(pHeaders, pOutputs, nHeaders, pScratchpad);
        break;
    default:
        ScryptHashPairsAvx2<AVX2_PAIRS>(pHeaders, pOutputs, nHeaders, pScratchpad);
        break;
    }
}

#endif // SOLVENAR_SCRYPT_LANES_AVX2

} // namespace

bool ScryptLanesFormSupported(ScryptLanesForm form)
{
    switch (form) {
    case ScryptLanesForm::SCALAR:
        return true;
#ifdef SOLVENAR_SCRYPT_LANES_AVX2
    // The compiler's checks read the processor's feature bits and whether the system saves the
    // vector registers.
    case ScryptLanesForm::AVX2:
        return __builtin_cpu_supports("avx2");
    case ScryptLanesForm::AVX512VL:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512vl");
#else
    case ScryptLanesForm::AVX2:
    case ScryptLanesForm::AVX512VL:
        return false;
#endif
    }
    return false;
}

ScryptLanesForm ScryptLanesBestForm()
{
    static const ScryptLanesForm form =
        ScryptLanesFormSupported(ScryptLanesForm::AVX512VL) ? ScryptLanesForm::AVX512VL
        : ScryptLanesFormSupported(ScryptLanesForm::AVX2)   ? ScryptLanesForm::AVX2
                                                            : ScryptLanesForm::SCALAR;
    return form;
}

const char* ScryptLanesFormName(ScryptLanesForm form)
{
    switch (form) {
    case ScryptLanesForm::SCALAR:
        return "scalar";
    case ScryptLanesForm::AVX2:
        return "avx2";
    case ScryptLanesForm::AVX512VL:
        return "avx512vl";
    }
    return "?";
}

int ScryptLanesBatch(ScryptLanesForm form)
{
    switch (form) {
    case ScryptLanesForm::SCALAR:
        return 1;
    case ScryptLanesForm::AVX2:
        return 2 * AVX2_PAIRS;
    case ScryptLanesForm::AVX512VL:
        return AVX512_LANES;
    }
    return 1;
}

bool ScryptLanesRunCore(ScryptLanesForm form, int nCalls, uint32_t* pBlocks)
{
    if (!ScryptLanesFormSupported(form)) return false;
#ifdef SOLVENAR_SCRYPT_LANES_AVX2
    if (form == ScryptLanesForm::AVX2) {
        alignas(32) uint32_t vRows[AVX2_PAIRS][8][8];
        std::memcpy(vRows, pBlocks, sizeof(vRows));
        RunCorePairsAvx2<AVX2_PAIRS>(reinterpret_cast<__m256i(*)[8]>(vRows), nCalls);
        std::memcpy(pBlocks, vRows, sizeof(vRows));
        return true;
    }
    if (form == ScryptLanesForm::AVX512VL) {
        alignas(32) uint32_t vWords[32][AVX512_LANES];
        std::memcpy(vWords, pBlocks, sizeof(vWords));
        RunCoreAvx512(reinterpret_cast<__m256i*>(vWords), nCalls);
        std::memcpy(pBlocks, vWords, sizeof(vWords));
        return true;
    }
#else
    (void)nCalls;
    (void)pBlocks;
#endif
    return false;
}

void ScryptHashLanes(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders, void* pScratchpad,
                     ScryptLanesForm form)
{
    ALWAYS_ASSERT(nHeaders >= 1 && nHeaders <= SCRYPT_LANES);
    ALWAYS_ASSERT(ScryptLanesFormSupported(form));
    const int nBatch = ScryptLanesBatch(form);
    for (int nFirst = 0; nFirst < nHeaders; nFirst += nBatch) {
        const unsigned char* pIn = pHeaders + nFirst * SCRYPT_HEADER_BYTES;
        unsigned char* pOut = pOutputs + nFirst * 32;
        const int nCount = std::min(nBatch, nHeaders - nFirst);
        switch (form) {
#ifdef SOLVENAR_SCRYPT_LANES_AVX2
        case ScryptLanesForm::AVX2:
            ScryptHashLanesAvx2(pIn, pOut, nCount, pScratchpad);
            break;
        case ScryptLanesForm::AVX512VL:
            ScryptHashLanesAvx512(pIn, pOut, nCount, pScratchpad);
            break;
#endif
        default:
            ScryptHashLanesScalar(pIn, pOut, nCount, pScratchpad);
            break;
        }
    }
}

CScryptLanesScratchpad::CScryptLanesScratchpad()
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A mapping of twice the page size holds one whole page aligned to it; the rest is given back.
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    static_assert(SCRYPT_LANES_SCRATCHPAD_SIZE <= HUGE_PAGE);
    void* p = mmap(nullptr, 2 * HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        const uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
        const uintptr_t nAligned = (nStart + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
        if (nAligned > nStart) munmap(p, nAligned - nStart);
        const size_t nTail = nStart + 2 * HUGE_PAGE - (nAligned + HUGE_PAGE);
        if (nTail > 0) munmap(reinterpret_cast<void*>(nAligned + HUGE_PAGE), nTail);
        pMapping = pArea = reinterpret_cast<void*>(nAligned);
        nMappingSize = HUGE_PAGE;
        // Only a request: without huge pages the area works the same, in small pages.
        madvise(pMapping, nMappingSize, MADV_HUGEPAGE);
        return;
    }
#endif
    pHeapArea.reset(new unsigned char[SCRYPT_LANES_SCRATCHPAD_SIZE]);
    pArea = pHeapArea.get();
}

CScryptLanesScratchpad::~CScryptLanesScratchpad()
{
#ifdef __linux__
    if (pMapping != nullptr) munmap(pMapping, nMappingSize);
#endif
}
