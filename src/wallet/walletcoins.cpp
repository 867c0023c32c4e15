// The wallet's spendable coins and the choice of coins for a payment.

#include "chain/blockindex.h"
#include "util/log.h"
#include "util/random.h"
#include "util/strencodings.h"
#include "wallet/coinselection.h"
#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Approximates, by random trials, the smallest subset total that reaches nTargetValue. nTotalLower
// must be the sum of vValue and no less than the target, because the whole set is the starting
// answer and stands if no trial beats it. An exact match ends the trials early. On return vfBest
// marks the chosen positions of vValue and nBest is their total.
void SearchBestSubset(const std::vector<CoinCandidate>& vValue, int64_t nTotalLower, int64_t nTargetValue,
                      std::vector<char>& vfBest, int64_t& nBest, int iterations)
{
    std::vector<char> vfIncluded;
    vfBest.assign(vValue.size(), true);
    nBest = nTotalLower;

    for (int nRep = 0; nRep < iterations && nBest != nTargetValue; nRep++) {
        vfIncluded.assign(vValue.size(), false);
        int64_t nTotal = 0;
        bool fReachedTarget = false;
        for (int nPass = 0; nPass < 2 && !fReachedTarget; nPass++) {
            for (size_t i = 0; i < vValue.size(); i++) {
                // The first pass takes each candidate on a coin flip, the second every one left.
                if (nPass == 0 ? (rand() & 1) : !vfIncluded[i]) {
                    nTotal += vValue[i].first;
                    vfIncluded[i] = true;
                    if (nTotal >= nTargetValue) {
                        fReachedTarget = true;
                        // With a target of 10 and coins 8, 6 and 5, flips that take 8 and 5 record
                        // 13; a later trial that takes 6 and 5 replaces it with 11. On a tie the
                        // earlier subset stays.
                        if (nTotal < nBest) {
                            nBest = nTotal;
                            vfBest = vfIncluded;
                        }
                        // The coin that reached the target is taken out again, so that the rest of
                        // the pass can try a smaller one in its place.
                        nTotal -= vValue[i].first;
                        vfIncluded[i] = false;
                    }
                }
            }
        }
    }
}

// The results point into mapWallet, so they may be used only while those transactions stay in the
// map.
void CWallet::CollectAvailableCoins(std::vector<CWalletOutput>& vCoins, bool fOnlyConfirmed) const
{
    AssertLockHeld(ChainState().cs_main);
    vCoins.clear();
    LOCK(cs_wallet);
    const int64_t nMinimum = nMinimumInput.load();
    // The value_type matches the map's element exactly, so the reference binds to the element
    // itself. A pair with a non-const key would bind to a temporary copy, and the stored &wtx
    // would dangle.
    for (const std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        const CWalletTx& wtx = entry.second;
        if (!IsFinalTx(wtx) || setConflicted.count(entry.first)) continue;
        if (fOnlyConfirmed && !wtx.IsConfirmed()) continue;
        if (wtx.IsCoinbase() && wtx.BlocksUntilMature() > 0) continue;

        for (unsigned int i = 0; i < wtx.vout.size(); i++) {
            // An output past the end of vfOutputSpent counts as unspent.
            if (i < wtx.vfOutputSpent.size() && wtx.vfOutputSpent[i]) continue;
            if (IsMineOutput(wtx.vout[i]) && wtx.vout[i].nValue >= nMinimum)
                vCoins.push_back(CWalletOutput(&wtx, (int32_t)i, wtx.GetChainDepth()));
        }
    }
}

// Tries a single coin of exactly the target, then all the lower coins if they add up to it, then
// weighs a random subset against the smallest larger coin. vCoins is taken by value because it is
// shuffled here. A false return leaves the set empty and the value 0.
bool CWallet::SelectCoins(int64_t nTargetValue, int nConfMine, int nConfTheirs, std::vector<CWalletOutput> vCoins,
                          CoinSet& setCoinsRet, int64_t& nValueRet) const
{
    setCoinsRet.clear();
    nValueRet = 0;

    // The smallest coin of at least target + margin.
    CoinCandidate coinLowestLarger;
    coinLowestLarger.first = std::numeric_limits<int64_t>::max();
    coinLowestLarger.second.first = nullptr;
    std::vector<CoinCandidate> vValue;
    int64_t nTotalLower = 0;

    // The order decides which of several equal coins is used, since the exact match and
    // coinLowestLarger both keep the first one met.
    for (size_t i = 1; i < vCoins.size(); i++)
        std::swap(vCoins[i], vCoins[GetRandomIntBelow((int)i + 1)]);

    LOCK(cs_wallet);
    for (const CWalletOutput& output : vCoins) {
        const CWalletTx* pcoin = output.pwtx;
        if (output.nDepth < (pcoin->IsFromMe() ? nConfMine : nConfTheirs)) continue;

        const int64_t n = pcoin->vout[output.nIndex].nValue;
        CoinCandidate coin(n, std::make_pair(pcoin, (unsigned int)output.nIndex));
        if (n == nTargetValue) {
            setCoinsRet.insert(coin.second);
            nValueRet = n;
            return true;
        }
        // Coins a little above the target belong here too. With a target of 100 and a margin of
        // 10, a coin of 109 joins vValue, while one of 110 competes for coinLowestLarger.
        if (n < nTargetValue + COIN_SELECTION_MARGIN) {
            vValue.push_back(coin);
            nTotalLower += n;
        } else if (n < coinLowestLarger.first) {
            coinLowestLarger = coin;
        }
    }

    if (nTotalLower == nTargetValue) {
        for (const CoinCandidate& coin : vValue) {
            setCoinsRet.insert(coin.second);
            nValueRet += coin.first;
        }
        return true;
    }

    // Even all the lower coins together fall short, so only a larger coin can pay.
    if (nTotalLower < nTargetValue) {
        if (coinLowestLarger.second.first == nullptr) return false;
        setCoinsRet.insert(coinLowestLarger.second);
        nValueRet = coinLowestLarger.first;
        return true;
    }

    std::sort(vValue.begin(), vValue.end(),
              [](const CoinCandidate& a, const CoinCandidate& b) { return a.first > b.first; });
    std::vector<char> vfBest;
    int64_t nBest;
    SearchBestSubset(vValue, nTotalLower, nTargetValue, vfBest, nBest, SUBSET_SEARCH_ITERATIONS);
    // An inexact first result may leave change below the margin, so the search runs again for
    // target plus margin, provided the coins can reach it. With target 100, margin 10 and coins
    // 70, 60 and 45, the first run can settle on 105 and the second on 115. A larger coin of 112
    // would then be taken alone, as 112 is not above 115.
    if (nBest != nTargetValue && nTotalLower >= nTargetValue + COIN_SELECTION_MARGIN)
        SearchBestSubset(vValue, nTotalLower, nTargetValue + COIN_SELECTION_MARGIN, vfBest, nBest,
                         SUBSET_SEARCH_ITERATIONS);

    // The single larger coin when the subset leaves change below the margin, or when the coin is
    // no larger than the subset.
    if (coinLowestLarger.second.first &&
        ((nBest != nTargetValue && nBest < nTargetValue + COIN_SELECTION_MARGIN) || coinLowestLarger.first <= nBest)) {
        setCoinsRet.insert(coinLowestLarger.second);
        nValueRet = coinLowestLarger.first;
        return true;
    }

    std::string strChosen;
    for (size_t i = 0; i < vValue.size(); i++) {
        if (!vfBest[i]) continue;
        setCoinsRet.insert(vValue[i].second);
        nValueRet += vValue[i].first;
        strChosen += FormatAmount(vValue[i].first) + " ";
    }
    WriteDebugLog("SelectCoins() best subset: %stotal %s\n", strChosen.c_str(), FormatAmount(nBest).c_str());
    return true;
}

bool CWallet::SelectCoinsWithFallback(int64_t nTargetValue, CoinSet& setCoinsRet, int64_t& nValueRet) const
{
    std::vector<CWalletOutput> vCoins;
    CollectAvailableCoins(vCoins, true);
    // The depth asked of the wallet's own and of others' coins is loosened step by step: 1 and 6,
    // then 1 and 1, then 0 and 1. A later attempt runs only when the one before failed, and starts
    // from the same unshuffled list.
    return SelectCoins(nTargetValue, 1, 6, vCoins, setCoinsRet, nValueRet) ||
           SelectCoins(nTargetValue, 1, 1, vCoins, setCoinsRet, nValueRet) ||
           SelectCoins(nTargetValue, 0, 1, vCoins, setCoinsRet, nValueRet);
}
