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

#include <charconv>
#include <cstdint>
#include <cstring>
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

    // Text as CBigNum::ToString gives it for the same value. The decimal text (the log's) is made
    // here, 19 digits per division, rather than digit by digit through the big-number library.
    std::string ToString(int nBase = 10) const
    {
        if (nBase != 10) return GetBigNum().ToString(nBase);
        constexpr uint64_t TEN_TO_19 = 10000000000000000000u;
        uint64_t w[WORDS] = {pn[0], pn[1], pn[2], pn[3]};
        // 2^256 has 78 digits: at most 5 groups of 19.
        uint64_t vGroups[5];
        int nGroups = 0;
        while (w[0] != 0 || w[1] != 0 || w[2] != 0 || w[3] != 0) {
            unsigned __int128 nRem = 0;
            for (int i = WORDS - 1; i >= 0; i--) {
                const unsigned __int128 nCur = (nRem << 64) | w[i];
                w[i] = static_cast<uint64_t>(nCur / TEN_TO_19);
                nRem = nCur % TEN_TO_19;
            }
            vGroups[nGroups++] = static_cast<uint64_t>(nRem);
        }
        if (nGroups == 0) return "0";
        char buf[5 * 19 + 1];
        char* p = std::to_chars(buf, buf + sizeof(buf), vGroups[nGroups - 1]).ptr;
        for (int i = nGroups - 2; i >= 0; i--) {
            char group[19];
            char* pEnd = std::to_chars(group, group + sizeof(group), vGroups[i]).ptr;
            const size_t nDigits = static_cast<size_t>(pEnd - group);
            std::memset(p, '0', 19 - nDigits);
            std::memcpy(p + 19 - nDigits, group, nDigits);
            p += 19;
        }
        return std::string(buf, p);
    }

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
