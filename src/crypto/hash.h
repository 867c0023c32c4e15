// Hashes: double SHA-256 of a byte range, of two ranges one after the other and of an object's
// serialized form, and the 160-bit hash (RIPEMD-160 of SHA-256).
//
// A uint256 / uint160 result holds the digest bytes in the order the digest produces them: digest
// byte 0 is the least significant byte of the number, so the hex text of a hash is the digest
// reversed.
#ifndef SOLVENAR_CRYPTO_HASH_H
#define SOLVENAR_CRYPTO_HASH_H

#include "serialize/serialize.h"
#include "util/check.h"
#include "util/uint256.h"

#include <cstddef>
#include <iterator>
#include <memory>

#include <openssl/ripemd.h>
#include <openssl/sha.h>

namespace hash_detail {
// Start and length in bytes of a contiguous range of one-byte (or wider) elements.
template <typename It> inline const unsigned char* RangeBytes(It first, It last, size_t& nBytes)
{
    static const unsigned char pblank[1] = {0};
    nBytes = static_cast<size_t>(last - first) * sizeof(*first);
    if (first == last) return pblank;
    return reinterpret_cast<const unsigned char*>(std::to_address(first));
}

template <typename C>
concept ContiguousBytes = requires(const C& c)
{
    std::data(c);
    std::size(c);
};
} // namespace hash_detail

namespace hash_detail {
// SHA-256 through the context calls: OpenSSL 3's one-shot SHA256() and RIPEMD160() look the
// algorithm up on every call, which costs several times the hash of a block header.
inline void Sha256(const void* p, size_t n, unsigned char* pOut)
{
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, p, n);
    SHA256_Final(pOut, &ctx);
}

inline void Ripemd160(const void* p, size_t n, unsigned char* pOut)
{
    RIPEMD160_CTX ctx;
    RIPEMD160_Init(&ctx);
    RIPEMD160_Update(&ctx, p, n);
    RIPEMD160_Final(pOut, &ctx);
}
} // namespace hash_detail

// SHA-256 of the bytes [p, p + n), then SHA-256 of that 32-byte digest.
inline uint256 DoubleSha256Bytes(const unsigned char* p, size_t n)
{
    static const unsigned char pblank[1] = {0};
    unsigned char hash1[SHA256_DIGEST_LENGTH];
    hash_detail::Sha256(n == 0 ? pblank : p, n, hash1);
    uint256 hash2;
    hash_detail::Sha256(hash1, sizeof(hash1), hash2.begin());
    return hash2;
}

// Double SHA-256 of a contiguous range (pointers or contiguous iterators); an empty range is hashed
// as zero bytes.
template <typename It> uint256 DoubleSha256(It first, It last)
{
    size_t n;
    const unsigned char* p = hash_detail::RangeBytes(first, last, n);
    return DoubleSha256Bytes(p, n);
}

// Double SHA-256 of the bytes of a container (vector, string, span, CDataStream's unread bytes).
template <hash_detail::ContiguousBytes C> uint256 DoubleSha256(const C& c)
{
    return DoubleSha256(std::data(c), std::data(c) + std::size(c));
}

// Double SHA-256 of the bytes of A followed by the bytes of B, in one pass.
template <typename It1, typename It2> uint256 DoubleSha256Concat(It1 first1, It1 last1, It2 first2, It2 last2)
{
    size_t n1, n2;
    const unsigned char* p1 = hash_detail::RangeBytes(first1, last1, n1);
    const unsigned char* p2 = hash_detail::RangeBytes(first2, last2, n2);
    SHA256_CTX ctx;
    unsigned char hash1[SHA256_DIGEST_LENGTH];
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, p1, n1);
    SHA256_Update(&ctx, p2, n2);
    SHA256_Final(hash1, &ctx);
    uint256 hash2;
    hash_detail::Sha256(hash1, sizeof(hash1), hash2.begin());
    return hash2;
}

// RIPEMD-160 of the SHA-256 of the bytes [p, p + n).
inline uint160 Hash160Bytes(const unsigned char* p, size_t n)
{
    static const unsigned char pblank[1] = {0};
    unsigned char hash1[SHA256_DIGEST_LENGTH];
    hash_detail::Sha256(n == 0 ? pblank : p, n, hash1);
    uint160 hash2;
    hash_detail::Ripemd160(hash1, sizeof(hash1), hash2.begin());
    return hash2;
}

template <typename It> uint160 Hash160(It first, It last)
{
    size_t n;
    const unsigned char* p = hash_detail::RangeBytes(first, last, n);
    return Hash160Bytes(p, n);
}

template <hash_detail::ContiguousBytes C> uint160 Hash160(const C& c)
{
    return Hash160(std::data(c), std::data(c) + std::size(c));
}

// A write-only stream whose bytes go straight into SHA-256; GetHash finishes it and hashes the
// digest once more.
class CHashStream
{
    SHA256_CTX ctx;
    int nType;
    int nVersion;

public:
    CHashStream(int nTypeIn, int nVersionIn) : nType(nTypeIn), nVersion(nVersionIn) { SHA256_Init(&ctx); }

    void write(const char* pch, std::ptrdiff_t nSize)
    {
        ALWAYS_ASSERT(nSize >= 0);
        SHA256_Update(&ctx, pch, static_cast<size_t>(nSize));
    }

    template <typename T> CHashStream& operator<<(const T& obj)
    {
        ::Serialize(*this, obj, nType, nVersion);
        return *this;
    }

    // Ends the stream: SHA-256 of everything written, then SHA-256 of that digest.
    uint256 GetHash()
    {
        unsigned char hash1[SHA256_DIGEST_LENGTH];
        SHA256_Final(hash1, &ctx);
        uint256 hash2;
        hash_detail::Sha256(hash1, sizeof(hash1), hash2.begin());
        return hash2;
    }

    int GetType() const { return nType; }
    int GetVersion() const { return nVersion; }
};

// Double SHA-256 of the object's serialized form, streamed without a copy. Every caller in the
// system hashes with SERIAL_HASH and PROTOCOL_VERSION_NUMBER.
template <typename T>
uint256 HashOfSerialized(const T& obj, int nType = SERIAL_HASH, int nVersion = PROTOCOL_VERSION_NUMBER)
{
    CHashStream ss(nType, nVersion);
    ss << obj;
    return ss.GetHash();
}

#endif // SOLVENAR_CRYPTO_HASH_H
