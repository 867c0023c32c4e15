#include "chain/policy.h"

#include "script/interpreter.h"
#include "script/script.h"
#include "script/standard.h"
#include "serialize/serialize.h"
#include "util/version.h"

#include <vector>

bool IsStandardTx(const CTransaction& tx)
{
    if (tx.nVersion > CTransaction::CURRENT_VERSION) return false;
    for (const CTxIn& txin : tx.vin) {
        if (txin.scriptSig.size() > MAX_STANDARD_SCRIPTSIG_SIZE) return false;
        if (!txin.scriptSig.HasOnlyPushes()) return false;
    }
    for (const CTxOut& txout : tx.vout) {
        if (!IsStandardScript(txout.scriptPubKey)) return false;
    }
    return true;
}

bool IsStandardInput(const CTransaction& tx, unsigned int nIn, const CTxOut& prevOut)
{
    ScriptOutputType type;
    ScriptSolutions vSolutions;
    if (!MatchScriptTemplate(prevOut.scriptPubKey, type, vSolutions)) return false;
    int nArgsExpected = ExpectedScriptSigArgs(type, vSolutions);
    if (nArgsExpected < 0) return false;

    // The signature script alone, to see what it leaves for the output script.
    std::vector<std::vector<unsigned char>> stack;
    if (!EvaluateScript(stack, tx.vin[nIn].scriptSig, tx, nIn, 0)) return false;

    if (type == OUTPUT_SCRIPTHASH) {
        // The last item is the redeem script, which must itself be standard and not nested.
        if (stack.empty()) return false;
        CScript redeemScript(stack.back().begin(), stack.back().end());
        ScriptOutputType typeRedeem;
        ScriptSolutions vSolutionsRedeem;
        if (!MatchScriptTemplate(redeemScript, typeRedeem, vSolutionsRedeem)) return false;
        if (typeRedeem == OUTPUT_SCRIPTHASH) return false;
        int nRedeemArgs = ExpectedScriptSigArgs(typeRedeem, vSolutionsRedeem);
        if (nRedeemArgs < 0) return false;
        nArgsExpected += nRedeemArgs;
    }

    return stack.size() == static_cast<size_t>(nArgsExpected);
}

int64_t ComputeMinimumFee(const CTransaction& tx, unsigned int nBlockSize, bool fAllowFree)
{
    const int64_t nBytes = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    const int64_t nNewBlockSize = static_cast<int64_t>(nBlockSize) + nBytes;

    // One unit for each started 1000 bytes.
    int64_t nMinFee = (1 + nBytes / 1000) * MIN_TX_FEE;

    if (fAllowFree) {
        if (nBlockSize == 1) {
            // Alone (the wallet's question): free below 10,000 bytes.
            if (nBytes < 10000) nMinFee = 0;
        } else {
            // In a block: free while the block stays below 27,000 bytes.
            if (nNewBlockSize < 27000) nMinFee = 0;
        }
    }

    // Small outputs cost one unit each, free transaction or not.
    for (const CTxOut& txout : tx.vout) {
        if (txout.nValue < SMALL_OUTPUT_VALUE) nMinFee += MIN_TX_FEE;
    }

    // Filling a block gets dearer the closer it comes to 500,000 bytes.
    if (nBlockSize != 1 && nNewBlockSize >= 250000) {
        if (nNewBlockSize >= 500000)
            nMinFee = MAX_MONEY;
        else
            nMinFee *= 500000 / (500000 - nNewBlockSize);
    }

    if (!MoneyRange(nMinFee)) nMinFee = MAX_MONEY;
    return nMinFee;
}
