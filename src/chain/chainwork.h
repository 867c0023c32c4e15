#ifndef SOLVENAR_CHAIN_CHAINWORK_H
#define SOLVENAR_CHAIN_CHAINWORK_H

// The work of a chain: an unsigned 256-bit integer held in the index entry itself, so that an entry
// needs no allocation for it and the chain-work pass of the start-up load adds without one.
//
// Bound: the work of one block is 2^256 / (target + 1), at most 2^255, and that of a chain is the
// sum over its blocks. A chain whose work came near 2^256 would take about that many hashes to
// build, so no real chain comes near it; a sum that would pass 2^256 - 1 (only damaged or made-up
// targets can do that) stays at 2^256 - 1 instead of wrapping round, so that more blocks never
// make less work.
//
// It converts to CBigNum wherever one is wanted (the tip's work, the best invalid work, the log),
// and takes a non-negative CBigNum in the same range by assignment.

#include "crypto/bignum.h"
#include "util/uint256.h"

#include <cstdint>
#include <string>

class CChainWork
{
public:
    CChainWork() = default;
    explicit CChainWork(uint64_t n) : pn{n, 0, 0, 0} {}
    // The value of a non-negative CBigNum; 0 for a negative one, 2^256 - 1 for one above it.
    explicit CChainWork(const CBigNum& bn) { *this = bn; }

    CChainWork& operator=(const CBigNum& bn)
    {
        if (bn.IsNegative()) {
            *this = CChainWork();
        } else if (BN_num_bits(bn.get()) > 256) {
            *this = Max();
        } else {
            const uint256 n = bn.GetUint256();
            const unsigned char* p = n.begin();
            for (int i = 0; i < WORDS; i++) {
                uint64_t w = 0;
                for (int j = 7; j >= 0; j--)
                    w = (w << 8) | p[8 * i + j];
                pn[i] = w;
            }
        }
        return *this;
    }

    // The largest value, 2^256 - 1.
    static CChainWork Max()
    {
        CChainWork w;
        for (uint64_t& n : w.pn)
            n = ~uint64_t{0};
        return w;
    }

    // Saturating: a sum above 2^256 - 1 is 2^256 - 1.
    CChainWork& operator+=(const CChainWork& b)
    {
        bool fCarry = false;
        for (int i = 0; i < WORDS; i++) {
            uint64_t n;
            const bool fCarry1 = __builtin_add_overflow(pn[i], b.pn[i], &n);
            const bool fCarry2 = __builtin_add_overflow(n, static_cast<uint64_t>(fCarry), &pn[i]);
            fCarry = fCarry1 || fCarry2;
        }
        if (fCarry) *this = Max();
        return *this;
    }
    friend CChainWork operator+(CChainWork a, const CChainWork& b) { return a += b; }

    friend bool operator==(const CChainWork& a, const CChainWork& b)
    {
        for (int i = 0; i < WORDS; i++)
            if (a.pn[i] != b.pn[i]) return false;
        return true;
    }
    friend bool operator!=(const CChainWork& a, const CChainWork& b) { return !(a == b); }
    friend bool operator<(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) >= 0; }

    CBigNum GetBigNum() const
    {
        uint256 n;
        unsigned char* p = n.begin();
        for (int i = 0; i < WORDS; i++)
            for (int j = 0; j < 8; j++)
                p[8 * i + j] = static_cast<unsigned char>(pn[i] >> (8 * j));
        return CBigNum(n);
    }
    operator CBigNum() const { return GetBigNum(); }

    // Text as CBigNum::ToString gives it for the same value.
    std::string ToString(int nBase = 10) const { return GetBigNum().ToString(nBase); }

private:
    static constexpr int WORDS = 4;
    // Least significant word first.
    uint64_t pn[WORDS] = {0, 0, 0, 0};

    int CompareTo(const CChainWork& b) const
    {
        for (int i = WORDS - 1; i >= 0; i--) {
            if (pn[i] < b.pn[i]) return -1;
            if (pn[i] > b.pn[i]) return 1;
        }
        return 0;
    }
};

#endif // SOLVENAR_CHAIN_CHAINWORK_H
