#include "mining/scryptlanes.h"

#include "crypto/scrypt.h"
#include "util/check.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define SOLVENAR_SCRYPT_LANES_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr int SCRYPT_N = 1024;
constexpr size_t SCRYPT_BLOCK_BYTES = 128;
constexpr size_t SCRYPT_HEADER_BYTES = 80;

uint32_t ReadLittleEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteLittleEndian32(unsigned char* p, uint32_t x)
{
    p[0] = static_cast<unsigned char>(x);
    p[1] = static_cast<unsigned char>(x >> 8);
    p[2] = static_cast<unsigned char>(x >> 16);
    p[3] = static_cast<unsigned char>(x >> 24);
}

unsigned char* AlignUp64(void* p)
{
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
}

void ScryptHashLanesScalar(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders, void* pScratchpad)
{
    for (int l = 0; l < nHeaders; l++)
        ScryptHashWithScratchpad(pHeaders + l * SCRYPT_HEADER_BYTES, pOutputs + l * 32, pScratchpad);
}

#ifdef SOLVENAR_SCRYPT_LANES_AVX2

// One vector holds the same 32-bit word of the eight lanes' states; a state of 16 words is 16
// vectors. The same code is built twice: for AVX2, where a rotate is two shifts and an or, and for
// AVX2 with AVX-512VL, which rotates in one instruction and has 32 vector registers, enough to keep
// the whole state of a Salsa20/8 step in registers.
#define LANES_QR(b, a, d, k) b = _mm256_xor_si256(b, LANES_ROTL(_mm256_add_epi32(a, d), k))

#define LANES_DEFINE_FUNCTIONS(TARGET, SUFFIX)                                                               \
    /* B = Salsa20/8(B XOR C) + (B XOR C), in every lane. */                                                 \
    __attribute__((target(TARGET), always_inline)) inline void Salsa208XorLanes##SUFFIX(__m256i B[16],      \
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
    /* ROMix (N = 1024, r = 1) of the eight lanes of X. V holds 1024 blocks of 32 vectors (1 MiB),        \
       32-byte aligned: block i, word k, lane l is the 32-bit word (i * 32 + k) * 8 + l. In the second    \
       loop each lane reads its own block, so the words of a block come in by gathers whose index is      \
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

#define LANES_ROTL(v, k) _mm256_or_si256(_mm256_slli_epi32((v), (k)), _mm256_srli_epi32((v), 32 - (k)))
LANES_DEFINE_FUNCTIONS("avx2", Avx2)
#undef LANES_ROTL
#define LANES_ROTL(v, k) _mm256_rol_epi32((v), (k))
LANES_DEFINE_FUNCTIONS("avx2,avx512f,avx512vl", Avx512)
#undef LANES_ROTL
#undef LANES_DEFINE_FUNCTIONS
#undef LANES_QR

// PBKDF2 of each lane's header into its block, the vector ROMix of all lanes, PBKDF2 of the results.
// Lanes without a header of their own hash a copy of the first one; their results are dropped.
void ScryptHashLanesVector(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders, void* pScratchpad,
                           bool fAvx512)
{
    unsigned char B[SCRYPT_LANES][SCRYPT_BLOCK_BYTES];
    for (int l = 0; l < SCRYPT_LANES; l++) {
        const unsigned char* pHeader = pHeaders + (l < nHeaders ? l : 0) * SCRYPT_HEADER_BYTES;
        Pbkdf2HmacSha256(pHeader, SCRYPT_HEADER_BYTES, pHeader, SCRYPT_HEADER_BYTES, 1, B[l], SCRYPT_BLOCK_BYTES);
    }

    // Word k of every lane into row k, which is vector k.
    alignas(32) uint32_t vWords[32][SCRYPT_LANES];
    for (int k = 0; k < 32; k++)
        for (int l = 0; l < SCRYPT_LANES; l++)
            vWords[k][l] = ReadLittleEndian32(&B[l][4 * k]);
    __m256i* X = reinterpret_cast<__m256i*>(vWords);
    __m256i* V = reinterpret_cast<__m256i*>(AlignUp64(pScratchpad));
    if (fAvx512)
        ScryptRomixLanesAvx512(X, V);
    else
        ScryptRomixLanesAvx2(X, V);

    for (int l = 0; l < nHeaders; l++) {
        for (int k = 0; k < 32; k++)
            WriteLittleEndian32(&B[l][4 * k], vWords[k][l]);
        const unsigned char* pHeader = pHeaders + l * SCRYPT_HEADER_BYTES;
        Pbkdf2HmacSha256(pHeader, SCRYPT_HEADER_BYTES, B[l], SCRYPT_BLOCK_BYTES, 1, pOutputs + l * 32, 32);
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
    static const ScryptLanesForm form = ScryptLanesFormSupported(ScryptLanesForm::AVX512VL) ? ScryptLanesForm::AVX512VL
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

void ScryptHashLanes(const unsigned char* pHeaders, unsigned char* pOutputs, int nHeaders, void* pScratchpad,
                     ScryptLanesForm form)
{
    ALWAYS_ASSERT(nHeaders >= 1 && nHeaders <= SCRYPT_LANES);
    ALWAYS_ASSERT(ScryptLanesFormSupported(form));
#ifdef SOLVENAR_SCRYPT_LANES_AVX2
    if (form != ScryptLanesForm::SCALAR) {
        ScryptHashLanesVector(pHeaders, pOutputs, nHeaders, pScratchpad, form == ScryptLanesForm::AVX512VL);
        return;
    }
#endif
    ScryptHashLanesScalar(pHeaders, pOutputs, nHeaders, pScratchpad);
}

CNonceScanResult ScanNonces(const unsigned char pHeader[80], const uint256& hashTarget, void* pScratchpad)
{
    CNonceScanResult result;
    uint32_t nNonce = ReadLittleEndian32(pHeader + 76);
    // Nonces left before the next multiple of 256.
    uint32_t nLeft = 256 - (nNonce & 0xff);

    unsigned char vHeaders[SCRYPT_LANES][SCRYPT_HEADER_BYTES];
    for (auto& header : vHeaders)
        std::memcpy(header, pHeader, SCRYPT_HEADER_BYTES);
    unsigned char vHashes[SCRYPT_LANES][32];
    const ScryptLanesForm form = ScryptLanesBestForm();

    while (nLeft > 0) {
        const int nBatch = static_cast<int>(std::min<uint32_t>(nLeft, SCRYPT_LANES));
        for (int l = 0; l < nBatch; l++)
            WriteLittleEndian32(vHeaders[l] + 76, nNonce + static_cast<uint32_t>(l));
        ScryptHashLanes(&vHeaders[0][0], &vHashes[0][0], nBatch, pScratchpad, form);
        for (int l = 0; l < nBatch; l++) {
            uint256 hash;
            std::memcpy(hash.begin(), vHashes[l], 32);
            if (hash <= hashTarget) {
                result.fFound = true;
                result.nNonce = nNonce + static_cast<uint32_t>(l);
                result.nHashes += static_cast<uint32_t>(l);
                return result;
            }
        }
        nNonce += static_cast<uint32_t>(nBatch);
        nLeft -= static_cast<uint32_t>(nBatch);
        result.nHashes += static_cast<uint32_t>(nBatch);
    }
    result.nNonce = nNonce;
    return result;
}
