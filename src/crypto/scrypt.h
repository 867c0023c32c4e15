#ifndef SOLVENAR_CRYPTO_SCRYPT_H
#define SOLVENAR_CRYPTO_SCRYPT_H

#include <cstddef>
#include <cstdint>

#include <openssl/sha.h>

// HMAC over SHA-256 (64-byte block): the inner context first, then the outer one.
struct HmacSha256Context
{
    SHA256_CTX ictx;
    SHA256_CTX octx;
};

void HmacSha256Init(HmacSha256Context* ctx, const void* key, size_t nKeyLen);
void HmacSha256Update(HmacSha256Context* ctx, const void* data, size_t nLen);
void HmacSha256Final(unsigned char digest[32], HmacSha256Context* ctx);

// PBKDF2 with HMAC-SHA256 as its pseudo-random function; fills nOutLen bytes of pOut.
void Pbkdf2HmacSha256(const unsigned char* pPassword, size_t nPasswordLen, const unsigned char* pSalt,
                      size_t nSaltLen, uint64_t nIterations, unsigned char* pOut, size_t nOutLen);

// PBKDF2 with HMAC-SHA256 and one iteration, from a context that HmacSha256Init keyed with the
// password: the same bytes as Pbkdf2HmacSha256 with that password. A caller that runs several of
// them with one password keys the HMAC once.
void Pbkdf2HmacSha256OneIteration(const HmacSha256Context& keyed, const unsigned char* pSalt, size_t nSaltLen,
                                  unsigned char* pOut, size_t nOutLen);

// Bytes of the scrypt working area: 1024 blocks of 128 bytes plus room to align the start to 64.
constexpr size_t SCRYPT_SCRATCHPAD_SIZE = 131072 + 63;

// scrypt with N = 1024, r = 1, p = 1 of an 80-byte block header (password and salt alike) into
// 32 bytes. pScratchpad is any area of at least SCRYPT_SCRATCHPAD_SIZE bytes; its start is rounded
// up to a multiple of 64. Miners pass one of their own to avoid setting one up for every nonce.
void ScryptHashWithScratchpad(const void* pInput80, unsigned char pOutput[32], void* pScratchpad);

// The same hash with a scratchpad on this call's stack (about 128 KiB of stack is needed).
void ScryptHash(const void* pInput80, unsigned char pOutput[32]);

// ROMix of scrypt with N = 1024 and r = 1 on the 32 words of X (host order), V being a 64-byte
// aligned area of 131072 bytes. ScryptRomix is the one the hash runs: an assembly loop on x86-64,
// ScryptRomixPortable elsewhere. The portable one is built everywhere, so that the fast one can be
// held against it.
void ScryptRomix(uint32_t X[32], uint32_t* V);
void ScryptRomixPortable(uint32_t X[32], uint32_t* V);

// The address rounded up to a multiple of 16.
inline unsigned char* AlignUp16(void* pAddress)
{
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(pAddress) + 15) & ~uintptr_t(15));
}

#endif // SOLVENAR_CRYPTO_SCRYPT_H
