#ifndef SOLVENAR_CHAIN_CHAINWORK_H
#define SOLVENAR_CHAIN_CHAINWORK_H

// The work of a chain: an unsigned 256-bit integer, exact, kept in 16 bytes of the index entry
// itself for every value a real chain reaches, so that an entry needs no allocation for it and the
// chain-work pass of the start-up load adds without one.
//
// Bound: the work of one block is 2^256 / (target + 1), at most 2^255, and that of a chain is the
// sum over its blocks. A chain whose work came near 2^256 would take about that many hashes to
// build, so no real chain comes near it; a sum that would pass 2^256 - 1 (only damaged or made-up
// targets can do that) stays at 2^256 - 1 instead of wrapping round, so that more blocks never
// make less work.
//
// Held inline: a value below 2^127 (a chain's work passes 2^127 only after about that many hashes,
// and so only with damaged or made-up targets). A value from 2^127 up is held whole in four words
// the object allocates and owns, its own two words then holding the pointer to them and a mark in
// the top bit of the second; every value has one form, so that the form alone orders an inline
// value below a held one. Copying a held value allocates (and may throw std::bad_alloc); moving does not.
//
// It converts to CBigNum wherever one is wanted (the best invalid work, the warnings' sums),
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
    CChainWork() noexcept : nLow(0), nHigh(0) {}
    explicit CChainWork(uint64_t n) noexcept : nLow(n), nHigh(0) {}
    // The value of a non-negative CBigNum; 0 for a negative one, 2^256 - 1 for one above it.
    explicit CChainWork(const CBigNum& bn) : CChainWork() { *this = bn; }

    CChainWork(const CChainWork& other) : CChainWork() { *this = other; }
    CChainWork(CChainWork&& other) noexcept : CChainWork() { TakeFrom(other); }
    ~CChainWork() { Free(); }

    CChainWork& operator=(const CChainWork& other)
    {
        if (this == &other) return *this;
        if (other.IsHeld()) {
            SetWords(other.pnHeld);
        } else {
            Free();
            nLow = other.nLow;
            nHigh = other.nHigh;
        }
        return *this;
    }
    CChainWork& operator=(CChainWork&& other) noexcept
    {
        if (this == &other) return *this;
        Free();
        TakeFrom(other);
        return *this;
    }

    CChainWork& operator=(const CBigNum& bn)
    {
        uint64_t pn[WORDS] = {0, 0, 0, 0};
        if (bn.IsNegative()) {
            // 0
        } else if (BN_num_bits(bn.get()) > 256) {
            for (uint64_t& n : pn)
                n = ~uint64_t{0};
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
        SetWords(pn);
        return *this;
    }

    // The largest value, 2^256 - 1.
    static CChainWork Max()
    {
        const uint64_t pn[WORDS] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
        CChainWork w;
        w.SetWords(pn);
        return w;
    }

    // Whether the value is held outside the object (2^127 and above).
    bool IsHeld() const { return (nHigh & HELD_MARK) != 0; }

    // Saturating: a sum above 2^256 - 1 is 2^256 - 1.
    CChainWork& operator+=(const CChainWork& b)
    {
        if (!IsHeld() && !b.IsHeld()) {
            // Two values below 2^127: the sum is below 2^128.
            const unsigned __int128 nSum = Inline() + b.Inline();
            if ((static_cast<uint64_t>(nSum >> 64) & HELD_MARK) == 0) {
                nLow = static_cast<uint64_t>(nSum);
                nHigh = static_cast<uint64_t>(nSum >> 64);
                return *this;
            }
        }
        uint64_t pa[WORDS];
        uint64_t pb[WORDS];
        GetWords(pa);
        b.GetWords(pb);
        bool fCarry = false;
        for (int i = 0; i < WORDS; i++) {
            uint64_t n;
            const bool fCarry1 = __builtin_add_overflow(pa[i], pb[i], &n);
            const bool fCarry2 = __builtin_add_overflow(n, static_cast<uint64_t>(fCarry), &pa[i]);
            fCarry = fCarry1 || fCarry2;
        }
        if (fCarry) {
            for (uint64_t& n : pa)
                n = ~uint64_t{0};
        }
        SetWords(pa);
        return *this;
    }
    friend CChainWork operator+(CChainWork a, const CChainWork& b) { return a += b; }

    friend bool operator==(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) == 0; }
    friend bool operator!=(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) != 0; }
    friend bool operator<(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const CChainWork& a, const CChainWork& b) { return a.CompareTo(b) >= 0; }

    CBigNum GetBigNum() const
    {
        uint64_t pn[WORDS];
        GetWords(pn);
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
        uint64_t w[WORDS];
        GetWords(w);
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
    // The top bit of nHigh: set when the value is held in pnHeld.
    static constexpr uint64_t HELD_MARK = uint64_t(1) << 63;

    // Inline: the value's low 64 bits in nLow, its next 63 in nHigh. Held: pnHeld points at the
    // value's four words, least significant first, and nHigh is HELD_MARK.
    union {
        uint64_t nLow;
        uint64_t* pnHeld;
    };
    uint64_t nHigh;

    // Frees the held words, if any, leaving the value 0.
    void Free() noexcept
    {
        if (IsHeld()) delete[] pnHeld;
        nLow = 0;
        nHigh = 0;
    }
    // Takes the value of other (this holds 0 and nothing), which is left 0.
    void TakeFrom(CChainWork& other) noexcept
    {
        if (other.IsHeld())
            pnHeld = other.pnHeld;
        else
            nLow = other.nLow;
        nHigh = other.nHigh;
        other.nLow = 0;
        other.nHigh = 0;
    }

    unsigned __int128 Inline() const { return (static_cast<unsigned __int128>(nHigh) << 64) | nLow; }

    // The value's four words, least significant first.
    void GetWords(uint64_t pn[WORDS]) const
    {
        if (IsHeld()) {
            for (int i = 0; i < WORDS; i++)
                pn[i] = pnHeld[i];
        } else {
            pn[0] = nLow;
            pn[1] = nHigh;
            pn[2] = 0;
            pn[3] = 0;
        }
    }

    // Takes the value of the four words, inline when it is below 2^127.
    void SetWords(const uint64_t pn[WORDS])
    {
        if (pn[2] == 0 && pn[3] == 0 && (pn[1] & HELD_MARK) == 0) {
            Free();
            nLow = pn[0];
            nHigh = pn[1];
            return;
        }
        if (!IsHeld()) {
            pnHeld = new uint64_t[WORDS];
            nHigh = HELD_MARK;
        }
        for (int i = 0; i < WORDS; i++)
            pnHeld[i] = pn[i];
    }

    int CompareTo(const CChainWork& b) const
    {
        const bool fHeld = IsHeld();
        if (fHeld != b.IsHeld()) return fHeld ? 1 : -1;
        if (!fHeld) {
            const unsigned __int128 na = Inline();
            const unsigned __int128 nb = b.Inline();
            return na < nb ? -1 : (na > nb ? 1 : 0);
        }
        for (int i = WORDS - 1; i >= 0; i--) {
            if (pnHeld[i] < b.pnHeld[i]) return -1;
            if (pnHeld[i] > b.pnHeld[i]) return 1;
        }
        return 0;
    }
};

static_assert(sizeof(CChainWork) == 16);

#endif // SOLVENAR_CHAIN_CHAINWORK_H
