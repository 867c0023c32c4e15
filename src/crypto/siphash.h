// SipHash-2-4: a keyed 64-bit hash of short inputs. Hash tables whose keys come from peers use it
// with a secret key, so that nobody can choose keys that all fall into one bucket.
#ifndef SOLVENAR_CRYPTO_SIPHASH_H
#define SOLVENAR_CRYPTO_SIPHASH_H

#include <cstddef>
#include <cstdint>

// The hash of nLen bytes under the 128-bit key (k0 from its first 8 bytes, little-endian).
uint64_t SipHash24(uint64_t k0, uint64_t k1, const unsigned char* pch, size_t nLen);

#endif // SOLVENAR_CRYPTO_SIPHASH_H
