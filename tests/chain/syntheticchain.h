#ifndef SOLVENAR_TESTS_CHAIN_SYNTHETICCHAIN_H
#define SOLVENAR_TESTS_CHAIN_SYNTHETICCHAIN_H

// Chains of block-index entries made up for the tests: heights, times and targets as a test needs
// them, without blocks behind them. Entries keep their addresses for the life of the chain.

#include "chain/blockindex.h"

#include <cstdint>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "util/log.h"
#include "util/network.h"

class CSyntheticChain
{
public:
    // The first entry appended gets nFirstHeightIn and no parent; nSalt makes the hashes of this
    // chain differ from those of other chains.
    explicit CSyntheticChain(int32_t nFirstHeightIn = 0, uint32_t nSaltIn = 0)
        : nFirstHeight(nFirstHeightIn), nSalt(nSaltIn)
    {
    }

    CBlockIndexEntry* Append(uint32_t nTime, uint32_t nBits)
    {
        const int32_t nHeight = nFirstHeight + static_cast<int32_t>(entries.size());
        uint256 hash(0x5e00000000000000ULL | (uint64_t(nSalt) << 32) | uint32_t(nHeight));
        entries.emplace_back();
        CBlockIndexEntry* pindex = &entries.back();
        pindex->hashBlock = hash;
        pindex->pprev = entries.size() > 1 ? &entries[entries.size() - 2] : nullptr;
        if (pindex->pprev) pindex->pprev->pnext = pindex;
        pindex->nHeight = nHeight;
        pindex->nTime = nTime;
        pindex->nBits = nBits;
        return pindex;
    }

    // Appends nCount entries nSpacing seconds apart (after the current tip, or from nStartTime).
    CBlockIndexEntry* AppendSpaced(int nCount, uint32_t nSpacing, uint32_t nBits,
                                   uint32_t nStartTime = 1000000)
    {
        CBlockIndexEntry* pindex = nullptr;
        for (int i = 0; i < nCount; i++)
            pindex = Append(entries.empty() ? nStartTime : entries.back().nTime + nSpacing, nBits);
        return pindex;
    }

    CBlockIndexEntry* Tip() { return entries.empty() ? nullptr : &entries.back(); }
    CBlockIndexEntry* AtHeight(int32_t nHeight) { return &entries.at(nHeight - nFirstHeight); }

private:
    int32_t nFirstHeight;
    uint32_t nSalt;
    std::deque<CBlockIndexEntry> entries;
};

// Tests of the main network's rules. The debug log goes to standard output rather than to a
// debug.log in the user's data directory, and the test-network flag is off whatever an earlier test
// of the process left behind.
class MainNetworkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fWasConsole = fLogToConsole;
        fLogToConsole = true;
        fTestNetwork = false;
    }
    void TearDown() override
    {
        fLogToConsole = fWasConsole;
        fTestNetwork = false;
    }

private:
    bool fWasConsole = false;
};

#endif // SOLVENAR_TESTS_CHAIN_SYNTHETICCHAIN_H
