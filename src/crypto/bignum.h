// CBigNum: signed integer of unlimited size over an OpenSSL BIGNUM, with the compact target form
// (nBits), the little-endian sign-and-magnitude byte form of script numbers, the MPI form, uint256
// conversion and text. Every tested OpenSSL failure throws bignum_error.
#ifndef SOLVENAR_CRYPTO_BIGNUM_H
#define SOLVENAR_CRYPTO_BIGNUM_H

#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/bn.h>

class bignum_error : public std::runtime_error
{
public:
    explicit bignum_error(const std::string& str) : std::runtime_error(str) {}
};

// Holder of one BN_CTX scratch context, freed when the holder goes out of scope.
class CAutoBN_CTX
{
protected:
    BN_CTX* pctx;

public:
    CAutoBN_CTX()
    {
        pctx = BN_CTX_new();
        if (pctx == nullptr) throw bignum_error("CAutoBN_CTX : BN_CTX_new() returned NULL");
    }
    ~CAutoBN_CTX()
    {
        if (pctx != nullptr) BN_CTX_free(pctx);
    }
    CAutoBN_CTX(const CAutoBN_CTX&) = delete;
    CAutoBN_CTX& operator=(const CAutoBN_CTX&) = delete;

    operator BN_CTX*() { return pctx; }
    BN_CTX* get() { return pctx; }
};

class CBigNum
{
    BIGNUM* pbn;

public:
    CBigNum();
    CBigNum(const CBigNum& b);
    CBigNum& operator=(const CBigNum& b);
    // Takes over the other number's digits; the other keeps this one's.
    CBigNum& operator=(CBigNum&& b) noexcept
    {
        BIGNUM* p = pbn;
        pbn = b.pbn;
        b.pbn = p;
        return *this;
    }
    ~CBigNum();

    // Machine integers: exact values.
    CBigNum(signed char n);
    CBigNum(short n);
    CBigNum(int n);
    CBigNum(long n);
    CBigNum(long long n);
    CBigNum(unsigned char n);
    CBigNum(unsigned short n);
    CBigNum(unsigned int n);
    CBigNum(unsigned long n);
    CBigNum(unsigned long long n);
    explicit CBigNum(const uint256& n);
    // From the script-number byte form (see SetLEBytes).
    explicit CBigNum(const std::vector<unsigned char>& vch);

    BIGNUM* get() { return pbn; }
    const BIGNUM* get() const { return pbn; }

    void SetUint32(uint32_t n);
    void SetUint64(uint64_t n);
    void SetInt64(int64_t n);

    // The 32-bit word of the magnitude, clamped to the int range (a magnitude above 32 bits reads
    // as 0xFFFFFFFF and so clamps).
    int GetInt() const;

    // Exact non-negative value of a uint256; and back: the low 256 bits of the magnitude.
    void SetUint256(const uint256& n);
    uint256 GetUint256() const;

    // OpenSSL MPI form: 4-byte big-endian length, then the magnitude big-endian with the sign in the
    // top bit of its first byte.
    void SetMPI(const std::vector<unsigned char>& vch);
    std::vector<unsigned char> GetMPI() const;

    // Compact form of proof-of-work targets (size byte, sign bit, 23-bit mantissa).
    CBigNum& SetCompactBits(uint32_t nCompact);
    uint32_t GetCompactBits() const;

    // Script-number byte form: little-endian magnitude, sign in the top bit of the last byte, an
    // extra 00 / 80 byte when the magnitude's own top bit is set; zero is empty.
    void SetLEBytes(const std::vector<unsigned char>& vch);
    std::vector<unsigned char> GetLEBytes() const;

    // Text in base 2 to 16, lowercase digits, "-" for a negative number.
    std::string ToString(int nBase = 10) const;

    bool IsNegative() const { return BN_is_negative(pbn) != 0; }
    bool IsZero() const { return BN_is_zero(pbn) != 0; }
    bool operator!() const { return IsZero(); }

    CBigNum& operator+=(const CBigNum& b);
    CBigNum& operator*=(const CBigNum& b);
    CBigNum& operator<<=(unsigned int shift);
    // Numbers below 2^shift, every negative number included, become 0; others lose their low bits.
    CBigNum& operator>>=(unsigned int shift);

    friend CBigNum operator+(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator-(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator-(const CBigNum& a);
    friend CBigNum operator*(const CBigNum& a, const CBigNum& b);
    // Quotient truncated toward zero; division by zero throws.
    friend CBigNum operator/(const CBigNum& a, const CBigNum& b);
    friend CBigNum operator<<(const CBigNum& a, unsigned int shift);
    friend CBigNum operator>>(const CBigNum& a, unsigned int shift);

    friend bool operator==(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) == 0; }
    friend bool operator!=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) != 0; }
    friend bool operator<=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) <= 0; }
    friend bool operator>=(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) >= 0; }
    friend bool operator<(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) < 0; }
    friend bool operator>(const CBigNum& a, const CBigNum& b) { return BN_cmp(a.pbn, b.pbn) > 0; }

    // Stored as a byte vector of the script-number form: compact-size length, then the bytes.
    unsigned int GetSerializeSize(int nType, int nVersion) const
    {
        return SerializedSize(GetLEBytes(), nType, nVersion);
    }
    template <typename Stream> void Serialize(Stream& s, int nType, int nVersion) const
    {
        WriteVector(s, GetLEBytes(), nType, nVersion);
    }
    template <typename Stream> void Unserialize(Stream& s, int nType, int nVersion)
    {
        std::vector<unsigned char> vch;
        ReadVector(s, vch, nType, nVersion);
        SetLEBytes(vch);
    }
};

#endif // SOLVENAR_CRYPTO_BIGNUM_H
