#ifndef SOLVENAR_WALLET_COINSELECTION_H
#define SOLVENAR_WALLET_COINSELECTION_H

// The wallet's spendable coins and the choice of coins that pays a target with little change.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class CWalletTx;

// One spendable coin: the record that holds it (in mapWallet, not owned: valid while cs_wallet is
// held and the map unchanged), the output index and the record's depth when the list was made.
struct CWalletOutput
{
    const CWalletTx* pwtx;
    int32_t nIndex;
    int32_t nDepth;

    CWalletOutput(const CWalletTx* pwtxIn, int32_t nIndexIn, int32_t nDepthIn)
        : pwtx(pwtxIn), nIndex(nIndexIn), nDepth(nDepthIn)
    {
    }
};

// The selected coins as (record, output index), ordered by record identity, then index.
typedef std::set<std::pair<const CWalletTx*, unsigned int>> CoinSet;

// Coins below target + this margin are small candidates; others are large ones. Also the change
// that selection tries not to leave.
inline constexpr int64_t COIN_SELECTION_MARGIN = 1000000;

// Repetitions of one subset search.
inline constexpr int SUBSET_SEARCH_ITERATIONS = 1000;

// A candidate of the subset search: (value, (record, output index)).
typedef std::pair<int64_t, std::pair<const CWalletTx*, unsigned int>> CoinCandidate;

// Random search for the subset of vValue (sorted largest first, nTotalLower their sum) whose sum
// reaches nTargetValue with the least excess: vfBest gets one flag per candidate, nBest that
// subset's sum. Stops early at an exact match. When nothing beats the first value every
// candidate is selected and nBest is nTotalLower. Coin flips use rand(), which is not seeded here.
void SearchBestSubset(const std::vector<CoinCandidate>& vValue, int64_t nTotalLower, int64_t nTargetValue,
                      std::vector<char>& vfBest, int64_t& nBest, int iterations = SUBSET_SEARCH_ITERATIONS);

#endif // SOLVENAR_WALLET_COINSELECTION_H
