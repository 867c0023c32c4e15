/*
 * Keeps one OpenSSL BIGNUM per object: the default constructor allocates it, the other
 * constructors delegate to that one and then set a value, and the destructor frees it. Signed
 * 64-bit integers, uint256 values, compact bits and little-endian bytes are first laid out as an
 * MPI buffer for BN_mpi2bn, and the matching getters, GetInt aside, start from GetMPI. Arithmetic
 * passes the raw pointers to OpenSSL and throws bignum_error when a call reports failure.
 */
#include "crypto/bignum.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {
// The 4-byte big-endian length that starts the MPI form.
void WriteMPILength(unsigned char* pch, size_t nSize)
{
    // Only the low 32 bits of the size are stored: 300 gives 00 00 01 2c.
    pch[0] = (nSize >> 24) & 0xff;
    pch[1] = (nSize >> 16) & 0xff;
    pch[2] = (nSize >> 8) & 0xff;
    pch[3] = nSize & 0xff;
}
} // namespace

CBigNum::CBigNum()
{
    pbn = BN_new();
    if (pbn == nullptr) throw std::bad_alloc();
}

CBigNum::CBigNum(const CBigNum& b) : CBigNum()
{
    if (!BN_copy(pbn, b.pbn)) {
        BN_clear_free(pbn);
        // The delegated constructor has already completed, so the throw runs the destructor; the
        // null pointer keeps it from freeing the BIGNUM twice.
        pbn = nullptr;
        throw bignum_error("CBigNum::CBigNum(const CBigNum&) : BN_copy failed");
    }
}

CBigNum& CBigNum::operator=(const CBigNum& b)
{
    if (!BN_copy(pbn, b.pbn)) throw bignum_error("CBigNum::operator= : BN_copy failed");
    return *this;
}

CBigNum::~CBigNum()
{
    // BN_clear_free wipes the digits before releasing them.
    if (pbn != nullptr) BN_clear_free(pbn);
}

CBigNum::CBigNum(signed char n) : CBigNum()
{
    if (n >= 0)
        SetUint32(static_cast<uint32_t>(n));
    else
        SetInt64(n);
}

CBigNum::CBigNum(short n) : CBigNum()
{
    if (n >= 0)
        SetUint32(static_cast<uint32_t>(n));
    else
        SetInt64(n);
}

CBigNum::CBigNum(int n) : CBigNum()
{
    // BN_set_word takes only a magnitude, so negatives go through the signed path; a plain cast
    // would turn -1 into 4294967295.
    if (n >= 0)
        SetUint32(static_cast<uint32_t>(n));
    else
        SetInt64(n);
}

CBigNum::CBigNum(long n) : CBigNum()
{
    SetInt64(n);
}

CBigNum::CBigNum(long long n) : CBigNum()
{
    SetInt64(n);
}

CBigNum::CBigNum(unsigned char n) : CBigNum()
{
    SetUint32(n);
}

CBigNum::CBigNum(unsigned short n) : CBigNum()
{
    SetUint32(n);
}

CBigNum::CBigNum(unsigned int n) : CBigNum()
{
    SetUint32(n);
}

CBigNum::CBigNum(unsigned long n) : CBigNum()
{
    SetUint64(n);
}

CBigNum::CBigNum(unsigned long long n) : CBigNum()
{
    SetUint64(n);
}

CBigNum::CBigNum(const uint256& n) : CBigNum()
{
    SetUint256(n);
}

CBigNum::CBigNum(const std::vector<unsigned char>& vch) : CBigNum()
{
    SetLEBytes(vch);
}

void CBigNum::SetUint32(uint32_t n)
{
    if (!BN_set_word(pbn, n))
        throw bignum_error("CBigNum conversion from unsigned long : BN_set_word failed");
}

void CBigNum::SetUint64(uint64_t n)
{
    static_assert(sizeof(BN_ULONG) >= sizeof(uint64_t), "BN_set_word takes 64-bit words here");
    if (!BN_set_word(pbn, n))
        throw bignum_error("CBigNum conversion from unsigned long : BN_set_word failed");
}

void CBigNum::SetInt64(int64_t n)
{
    // MPI: big-endian magnitude without leading zero bytes, sign in the top bit of its first byte,
    // and one more leading byte (80 or 00) when the magnitude's own top bit is set.
    unsigned char pch[sizeof(n) + 6];
    // The length goes into the first four bytes last, once leading zero bytes have been dropped.
    unsigned char* p = pch + 4;
    bool fNegative = n < 0;
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 2^63 does not fit
    // int64_t.
    uint64_t m = fNegative ? (~static_cast<uint64_t>(n) + 1) : static_cast<uint64_t>(n);
    bool fLeadingZeroes = true;
    for (int i = 0; i < 8; i++) {
        unsigned char c = static_cast<unsigned char>(m >> 56);
        m <<= 8;
        if (fLeadingZeroes) {
            if (c == 0) continue;
            // The first nonzero byte carries the sign: -5 gives 85, -128 gives 80 80 and 255 gives
            // 00 ff.
            if (c & 0x80)
                *p++ = (fNegative ? 0x80 : 0);
            else if (fNegative)
                c |= 0x80;
            fLeadingZeroes = false;
        }
        *p++ = c;
    }
    // For zero, p has not moved, so the length is 0 and BN_mpi2bn sets the number to zero.
    WriteMPILength(pch, static_cast<size_t>(p - (pch + 4)));
    BN_mpi2bn(pch, static_cast<int>(p - pch), pbn);
}

int CBigNum::GetInt() const
{
    BN_ULONG w = BN_get_word(pbn);
    // BN_get_word gives all ones when the magnitude does not fit its (64-bit) word; a magnitude of
    // more than 32 bits reads as the 32-bit word 0xFFFFFFFF.
    uint32_t n = w > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(w);
    if (!BN_is_negative(pbn)) return n > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    // A magnitude of exactly 2^31 lands here too, and INT_MIN is then its exact value.
    return n > static_cast<uint32_t>(INT_MAX) ? INT_MIN : -static_cast<int>(n);
}

void CBigNum::SetUint256(const uint256& n)
{
    unsigned char pch[sizeof(n) + 6];
    unsigned char* p = pch + 4;
    bool fLeadingZeroes = true;
    const unsigned char* pbegin = n.begin();
    // The least significant byte comes first in a uint256, so walking from the end gives
    // big-endian order.
    for (int i = static_cast<int>(n.size()) - 1; i >= 0; i--) {
        unsigned char c = pbegin[i];
        if (fLeadingZeroes) {
            if (c == 0) continue;
            // Without this 00 byte, a set top bit would be read as a minus sign.
            if (c & 0x80) *p++ = 0;
            fLeadingZeroes = false;
        }
        *p++ = c;
    }
    WriteMPILength(pch, static_cast<size_t>(p - (pch + 4)));
    BN_mpi2bn(pch, static_cast<int>(p - pch), pbn);
}

uint256 CBigNum::GetUint256() const
{
    std::vector<unsigned char> vch = GetMPI();
    // Dropping the sign bit makes -1 and 1 give the same result.
    if (vch.size() > 4) vch[4] &= 0x7f;
    uint256 n;
    unsigned char* pn = n.begin();
    // j walks back from the least significant byte and stops before the length bytes; for zero it
    // starts at 3, so nothing is copied.
    for (size_t i = 0, j = vch.size() - 1; i < n.size() && j >= 4; i++, j--)
        pn[i] = vch[j];
    return n;
}

void CBigNum::SetMPI(const std::vector<unsigned char>& vch)
{
    // BN_mpi2bn compares the length field with the buffer size, so whoever builds the buffer must
    // keep the two in step.
    BN_mpi2bn(vch.data(), static_cast<int>(vch.size()), pbn);
}

std::vector<unsigned char> CBigNum::GetMPI() const
{
    // With a null buffer BN_bn2mpi only reports the size needed.
    int nSize = BN_bn2mpi(pbn, nullptr);
    if (nSize < 4) return std::vector<unsigned char>();
    std::vector<unsigned char> vch(static_cast<size_t>(nSize));
    BN_bn2mpi(pbn, vch.data());
    return vch;
}

CBigNum& CBigNum::SetCompactBits(uint32_t nCompact)
{
    // The top byte is the MPI body's length and the other three are its leading bytes, the rest
    // staying zero: 1b0404cb gives 0404cb times 256^24. A size below 3 drops mantissa bytes, so
    // 01123456 gives 12 hex.
    unsigned int nSize = nCompact >> 24;
    std::vector<unsigned char> vch(4 + nSize);
    vch[3] = static_cast<unsigned char>(nSize);
    if (nSize >= 1) vch[4] = (nCompact >> 16) & 0xff;
    if (nSize >= 2) vch[5] = (nCompact >> 8) & 0xff;
    if (nSize >= 3) vch[6] = nCompact & 0xff;
    SetMPI(vch);
    return *this;
}

uint32_t CBigNum::GetCompactBits() const
{
    std::vector<unsigned char> vch = GetMPI();
    size_t nSize = vch.size() - 4;
    // Only the three leading body bytes survive: 12345678 hex becomes 04123456. The value 128 has
    // the body 00 80 and gives 02008000, the 00 keeping the sign bit clear.
    uint32_t nCompact = static_cast<uint32_t>(nSize) << 24;
    if (nSize >= 1) nCompact |= static_cast<uint32_t>(vch[4]) << 16;
    if (nSize >= 2) nCompact |= static_cast<uint32_t>(vch[5]) << 8;
    if (nSize >= 3) nCompact |= vch[6];
    return nCompact;
}

void CBigNum::SetLEBytes(const std::vector<unsigned char>& vch)
{
    size_t nSize = vch.size();
    std::vector<unsigned char> vch2(nSize + 4);
    WriteMPILength(vch2.data(), nSize);
    // Reversal moves the last byte, which holds the sign, to the front where MPI expects it: ff 80
    // becomes 80 ff, which is -255.
    std::reverse_copy(vch.begin(), vch.end(), vch2.begin() + 4);
    SetMPI(vch2);
}

std::vector<unsigned char> CBigNum::GetLEBytes() const
{
    std::vector<unsigned char> vch = GetMPI();
    if (vch.size() <= 4) return std::vector<unsigned char>();
    // The reverse range ends four bytes early to leave out the length.
    return std::vector<unsigned char>(vch.rbegin(), vch.rend() - 4);
}

std::string CBigNum::ToString(int nBase) const
{
    CAutoBN_CTX pctx;
    CBigNum bnBase = nBase;
    CBigNum bn0 = 0;
    std::string str;
    CBigNum bn = *this;
    // The loop below runs only while the copy is positive, so a negative number would otherwise
    // yield no digits.
    BN_set_negative(bn.pbn, 0);
    CBigNum dv;
    CBigNum rem;
    // Zero would skip the loop and give empty text.
    if (BN_cmp(bn.pbn, bn0.pbn) == 0) return "0";
    while (BN_cmp(bn.pbn, bn0.pbn) > 0) {
        // Each division peels off the lowest digit, so -10 in base 10 collects "0", "1", "-" and
        // is reversed at the end.
        if (!BN_div(dv.pbn, rem.pbn, bn.pbn, bnBase.pbn, pctx))
            throw bignum_error("CBigNum::ToString() : BN_div failed");
        bn = dv;
        unsigned int c = static_cast<unsigned int>(BN_get_word(rem.pbn));
        // The remainder is below the base, so a base of at most 16 stays inside the digit table.
        str += "0123456789abcdef"[c];
    }
    if (BN_is_negative(pbn)) str += "-";
    std::reverse(str.begin(), str.end());
    return str;
}

CBigNum& CBigNum::operator+=(const CBigNum& b)
{
    if (!BN_add(pbn, pbn, b.pbn)) throw bignum_error("CBigNum::operator+= : BN_add failed");
    return *this;
}

CBigNum& CBigNum::operator*=(const CBigNum& b)
{
    CAutoBN_CTX pctx;
    if (!BN_mul(pbn, pbn, b.pbn, pctx)) throw bignum_error("CBigNum::operator*= : BN_mul failed");
    return *this;
}

CBigNum& CBigNum::operator<<=(unsigned int shift)
{
    if (!BN_lshift(pbn, pbn, static_cast<int>(shift)))
        throw bignum_error("CBigNum:operator<<= : BN_lshift failed");
    return *this;
}

CBigNum& CBigNum::operator>>=(unsigned int shift)
{
    CBigNum a = 1;
    a <<= shift;
    // The comparison is signed, so -8 >>= 1 gives 0, where BN_rshift alone would give -4.
    if (BN_cmp(a.pbn, pbn) > 0) {
        *this = 0;
        return *this;
    }
    if (!BN_rshift(pbn, pbn, static_cast<int>(shift)))
        throw bignum_error("CBigNum:operator>>= : BN_rshift failed");
    return *this;
}

CBigNum operator+(const CBigNum& a, const CBigNum& b)
{
    CBigNum r;
    if (!BN_add(r.pbn, a.pbn, b.pbn)) throw bignum_error("CBigNum::operator+ : BN_add failed");
    return r;
}

CBigNum operator-(const CBigNum& a, const CBigNum& b)
{
    CBigNum r;
    if (!BN_sub(r.pbn, a.pbn, b.pbn)) throw bignum_error("CBigNum::operator- : BN_sub failed");
    return r;
}

CBigNum operator-(const CBigNum& a)
{
    CBigNum r(a);
    // BN_set_negative leaves zero without a sign, so negating zero still compares equal to zero.
    BN_set_negative(r.pbn, !BN_is_negative(r.pbn));
    return r;
}

CBigNum operator*(const CBigNum& a, const CBigNum& b)
{
    CAutoBN_CTX pctx;
    CBigNum r;
    if (!BN_mul(r.pbn, a.pbn, b.pbn, pctx)) throw bignum_error("CBigNum::operator* : BN_mul failed");
    return r;
}

CBigNum operator/(const CBigNum& a, const CBigNum& b)
{
    CAutoBN_CTX pctx;
    CBigNum r;
    // The null argument discards the remainder; -7 / 2 gives -3.
    if (!BN_div(r.pbn, nullptr, a.pbn, b.pbn, pctx)) throw bignum_error("CBigNum::operator/ : BN_div failed");
    return r;
}

CBigNum operator<<(const CBigNum& a, unsigned int shift)
{
    CBigNum r;
    // The sign is kept, unlike in a right shift: -3 << 2 gives -12.
    if (!BN_lshift(r.pbn, a.pbn, static_cast<int>(shift)))
        throw bignum_error("CBigNum:operator<< : BN_lshift failed");
    return r;
}

CBigNum operator>>(const CBigNum& a, unsigned int shift)
{
    CBigNum r = a;
    // Going through >>= gives both forms the same rule for negative numbers.
    r >>= shift;
    return r;
}
