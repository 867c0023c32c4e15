/*
 * Answers the listunspent call with one object per available wallet output whose depth lies within
 * the requested bounds, in the order in which the wallet collected them.
 */
#include "rpc/listunspent.h"

#include "rpc/paramhelpers.h"
#include "util/strencodings.h"
#include "wallet/coinselection.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <stdexcept>
#include <vector>

CJsonValue listunspent(const CJsonArray& params, bool fHelp)
{
    // The usage text is delivered by throwing it, for a help request and for too many parameters
    // alike.
    if (fHelp || params.size() > 2)
        throw std::runtime_error("listunspent [minconf=1] [maxconf=999999]\n"
                                 "Returns array of unspent transaction outputs\n"
                                 "with between minconf and maxconf (inclusive) confirmations.\n"
                                 "Results are an array of Objects, each of which has:\n"
                                 "{txid, vout, scriptPubKey, amount, confirmations}");
    CheckParamTypes(params, {JSON_INT, JSON_INT});

    // Neither bound is checked further: a negative one or a minimum above the maximum only
    // selects nothing, or everything. The whole integers are compared.
    const int64_t nMinDepth = params.size() > 0 ? params[0].GetInt64() : 1;
    // With no parameters the range is 1 to 999999, which leaves out depth 0; parameters 0 and 0
    // list only that depth.
    const int64_t nMaxDepth = params.size() > 1 ? params[1].GetInt64() : 999999;

    CJsonValue results = CJsonValue::EmptyArray();
    // Without a wallet the call succeeds with an empty array.
    if (!pwalletMain) return results;

    std::vector<CWalletOutput> vCoins;
    pwalletMain->CollectAvailableCoins(vCoins, false);
    for (const CWalletOutput& coin : vCoins) {
        if (coin.nDepth < nMinDepth || coin.nDepth > nMaxDepth) continue;
        // A reference into the wallet transaction, not a copy, so that transaction must outlive
        // this pass.
        const CTxOut& txout = coin.pwtx->vout[coin.nIndex];
        CJsonValue entry = CJsonValue::EmptyObject();
        // Members are written in the order they are pushed, so reordering these calls changes the
        // reply.
        entry.PushMember("txid", coin.pwtx->GetHash().ToHex());
        entry.PushMember("vout", coin.nIndex);
        entry.PushMember("scriptPubKey", BytesToHex(txout.scriptPubKey.begin(), txout.scriptPubKey.end()));
        entry.PushMember("amount", AmountToValue(txout.nValue));
        entry.PushMember("confirmations", coin.nDepth);
        results.PushBack(std::move(entry));
    }
    return results;
}
