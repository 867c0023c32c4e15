/*
 * Turns a transaction into JSON by appending members to an object the caller supplies.
 * DescribeTransaction writes the transaction's own fields, builds each input and output as a
 * separate object that is moved into its array, and adds the block members last.
 * DescribeScriptPubKey fills the script object of each output and needs no chain state. Only the
 * block part reads shared state: the index, the tip and the best height, which have to agree with
 * each other, so cs_main stays held throughout.
 */
#include "rpc/describetx.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "rpc/paramhelpers.h"
#include "script/base58.h"
#include "script/script.h"
#include "script/standard.h"
#include "script/transaction.h"
#include "util/strencodings.h"

#include <vector>

namespace {

CJsonValue DescribeInput(const CTxIn& txin, bool fCoinbase)
{
    CJsonValue in = CJsonValue::EmptyObject();
    if (fCoinbase) {
        in.PushMember("coinbase", BytesToHex(txin.scriptSig.begin(), txin.scriptSig.end()));
    } else {
        in.PushMember("txid", txin.prevout.hash.ToHex());
        in.PushMember("vout", txin.prevout.n);
        CJsonValue scriptSig = CJsonValue::EmptyObject();
        scriptSig.PushMember("asm", txin.scriptSig.ToString());
        scriptSig.PushMember("hex", BytesToHex(txin.scriptSig.begin(), txin.scriptSig.end()));
        in.PushMember("scriptSig", std::move(scriptSig));
    }
    in.PushMember("sequence", txin.nSequence);
    return in;
}

// The block members: "blockhash", then "confirmations" and "time" as far as the index knows the
// block.
void DescribeBlockOf(const uint256& hashBlock, CJsonValue& entry) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    // Pushed before the lookup, so a block the index does not know still yields its hash.
    entry.PushMember("blockhash", hashBlock.ToHex());
    const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hashBlock);
    if (pindex == nullptr) return;
    // The tip has no successor, just like a block off the main chain, so it is recognised by
    // comparing pointers.
    if (pindex->pnext || pindex == ChainState().pindexTip) {
        // The block counts itself: with a best height of 100, a block at height 98 has 1 + 100 -
        // 98 = 3 confirmations and the tip has 1.
        entry.PushMember("confirmations", 1 + ChainState().nBestHeight - pindex->nHeight);
        entry.PushMember("time", pindex->nTime);
    } else {
        entry.PushMember("confirmations", 0);
    }
}

} // namespace

void DescribeScriptPubKey(const CScript& scriptPubKey, CJsonValue& entry)
{
    entry.PushMember("asm", scriptPubKey.ToString());
    entry.PushMember("hex", BytesToHex(scriptPubKey.begin(), scriptPubKey.end()));

    ScriptOutputType type;
    std::vector<CDestination> vDestinations;
    int nRequired = 0;
    // On failure the outputs of the call are not used: the type is pushed as a constant.
    if (!GetScriptDestinations(scriptPubKey, type, vDestinations, nRequired)) {
        entry.PushMember("type", GetOutputTypeName(OUTPUT_NONSTANDARD));
        return;
    }
    entry.PushMember("reqSigs", nRequired);
    entry.PushMember("type", GetOutputTypeName(type));
    CJsonValue addresses = CJsonValue::EmptyArray();
    for (const CDestination& dest : vDestinations)
        addresses.PushBack(CBase58Address(dest).ToString());
    entry.PushMember("addresses", std::move(addresses));
}

void DescribeTransaction(const CTransaction& tx, const uint256& hashBlock, CJsonValue& entry)
{
    entry.PushMember("txid", tx.GetHash().ToHex());
    entry.PushMember("version", tx.nVersion);
    entry.PushMember("locktime", tx.nLockTime);

    // Decided once for the whole transaction, as a single input cannot tell.
    const bool fCoinbase = tx.IsCoinbase();
    CJsonValue vin = CJsonValue::EmptyArray();
    for (const CTxIn& txin : tx.vin)
        vin.PushBack(DescribeInput(txin, fCoinbase));
    entry.PushMember("vin", std::move(vin));

    CJsonValue vout = CJsonValue::EmptyArray();
    for (size_t i = 0; i < tx.vout.size(); i++) {
        const CTxOut& txout = tx.vout[i];
        CJsonValue out = CJsonValue::EmptyObject();
        out.PushMember("value", AmountToValue(txout.nValue));
        out.PushMember("n", static_cast<int64_t>(i));
        CJsonValue scriptPubKey = CJsonValue::EmptyObject();
        DescribeScriptPubKey(txout.scriptPubKey, scriptPubKey);
        out.PushMember("scriptPubKey", std::move(scriptPubKey));
        vout.PushBack(std::move(out));
    }
    entry.PushMember("vout", std::move(vout));

    // A null hash stands for no block, and the entry then ends with "vout".
    if (!hashBlock.IsNull()) DescribeBlockOf(hashBlock, entry);
}
