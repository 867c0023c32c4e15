#include "script/sign.h"

#include "script/interpreter.h"
#include "script/keystore.h"
#include "script/transaction.h"
#include "util/check.h"
#include "util/log.h"

#include <optional>
#include <set>

namespace {
// Whether the digest of input nIn under nHashType is a real digest of the transaction. It is not
// when the input does not exist or the single mode has no output of the input's index: the digest
// is then the constant 1, and a signature over it would be valid for any transaction.
bool HasRealSignatureDigest(const CTransaction& txTo, unsigned int nIn, int nHashType)
{
    if (nIn >= txTo.vin.size()) return LogError("SignTxInput() : nIn=%u out of range", nIn);
    if ((nHashType & 0x1f) == HASHTYPE_SINGLE && nIn >= txTo.vout.size())
        return LogError("SignTxInput() : no output %u for a single-output signature", nIn);
    return true;
}
} // namespace

bool SignWithKey(const CKeyID& keyID, const CKeyStore& keystore, const uint256& hash, int nHashType,
                 CScript& scriptSigRet)
{
    CKey key;
    if (!keystore.LookupKey(keyID, key)) return false;
    std::vector<unsigned char> vchSig;
    if (!key.Sign(hash, vchSig)) return false;
    vchSig.push_back((unsigned char)nHashType);
    scriptSigRet << vchSig;
    return true;
}

bool SignWithKeys(const ScriptSolutions& vSolutions, const CKeyStore& keystore, const uint256& hash,
                  int nHashType, CScript& scriptSigRet)
{
    if (vSolutions.size() < 2 || vSolutions.front().empty()) return false;
    int nRequired = vSolutions.front()[0];
    int nSigned = 0;
    for (size_t i = 1; i + 1 < vSolutions.size() && nSigned < nRequired; i++)
        if (SignWithKey(GetKeyID(vSolutions[i]), keystore, hash, nHashType, scriptSigRet)) nSigned++;
    return nSigned == nRequired;
}

bool SignByTemplate(const CKeyStore& keystore, const CScript& scriptPubKey, const uint256& hash,
                    int nHashType, CScript& scriptSigRet, ScriptOutputType& typeRet)
{
    scriptSigRet.clear();

    ScriptSolutions vSolutions;
    if (!MatchScriptTemplate(scriptPubKey, typeRet, vSolutions)) return false;

    switch (typeRet) {
    case OUTPUT_PUBKEY:
        return SignWithKey(GetKeyID(vSolutions[0]), keystore, hash, nHashType, scriptSigRet);
    case OUTPUT_PUBKEYHASH: {
        CKeyID keyID(Uint160FromBytes(vSolutions[0]));
        if (!SignWithKey(keyID, keystore, hash, nHashType, scriptSigRet)) return false;
        CPublicKey vchPubKey;
        keystore.LookupPubKey(keyID, vchPubKey);
        scriptSigRet << vchPubKey;
        return true;
    }
    case OUTPUT_SCRIPTHASH:
        return keystore.LookupCScript(CScriptID(Uint160FromBytes(vSolutions[0])), scriptSigRet);
    case OUTPUT_MULTISIG:
        // The extra item that OP_CHECKMULTISIG consumes.
        scriptSigRet << OP_0;
        return SignWithKeys(vSolutions, keystore, hash, nHashType, scriptSigRet);
    default:
        return false;
    }
}

bool SignTxInput(const CKeyStore& keystore, const CScript& scriptPubKey, CTransaction& txTo, unsigned int nIn,
                 int nHashType)
{
    if (!HasRealSignatureDigest(txTo, nIn, nHashType)) return false;
    uint256 hash = SignatureHash(scriptPubKey, txTo, nIn, nHashType);

    CTxIn& txin = txTo.vin[nIn];
    ScriptOutputType type;
    if (!SignByTemplate(keystore, scriptPubKey, hash, nHashType, txin.scriptSig, type)) return false;

    if (type == OUTPUT_SCRIPTHASH) {
        // The scriptSig holds the redeem script now: sign that, then push it after the signatures.
        CScript subscript = txin.scriptSig;
        uint256 hash2 = SignatureHash(subscript, txTo, nIn, nHashType);
        ScriptOutputType subType;
        bool fSolved = SignByTemplate(keystore, subscript, hash2, nHashType, txin.scriptSig, subType) &&
                       subType != OUTPUT_SCRIPTHASH;
        txin.scriptSig << std::vector<unsigned char>(subscript.begin(), subscript.end());
        if (!fSolved) return false;
    }

    return VerifyInputScripts(txin.scriptSig, scriptPubKey, txTo, nIn, true, 0);
}

bool SignTxInput(const CKeyStore& keystore, const CTransaction& txFrom, CTransaction& txTo, unsigned int nIn,
                 int nHashType)
{
    if (nIn >= txTo.vin.size()) return LogError("SignTxInput() : nIn=%u out of range", nIn);
    const CTxIn& txin = txTo.vin[nIn];
    if (txin.prevout.n >= txFrom.vout.size())
        return LogError("SignTxInput() : prevout.n=%u out of range", txin.prevout.n);
    // A copy: txFrom and txTo may be one object, and signing changes txTo.
    CScript scriptPubKey = txFrom.vout[txin.prevout.n].scriptPubKey;
    return SignTxInput(keystore, scriptPubKey, txTo, nIn, nHashType);
}

CScript PushAllItems(const ScriptStack& stack)
{
    CScript result;
    for (const auto& item : stack)
        result << item;
    return result;
}

CScript MergeMultisigSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                          const ScriptSolutions& vSolutions, ScriptStack& stack1, ScriptStack& stack2)
{
    // Every distinct non-empty item is a candidate signature; OP_0 items drop out here.
    std::set<std::vector<unsigned char>> setCandidates;
    for (const auto& item : stack1)
        if (!item.empty()) setCandidates.insert(item);
    for (const auto& item : stack2)
        if (!item.empty()) setCandidates.insert(item);

    ALWAYS_ASSERT(vSolutions.size() > 1);
    unsigned int nRequired = vSolutions.front()[0];
    size_t nKeys = vSolutions.size() - 2;

    // The signature found for each key, by the key's position in the script.
    std::vector<std::optional<std::vector<unsigned char>>> vKeySig(nKeys);
    for (const auto& vchSig : setCandidates) {
        for (size_t i = 0; i < nKeys; i++) {
            if (vKeySig[i]) continue;
            if (CheckSignature(vchSig, vSolutions[i + 1], scriptPubKey, txTo, nIn, 0)) {
                vKeySig[i] = vchSig;
                break;
            }
        }
    }

    CScript result;
    result << OP_0;
    unsigned int nHave = 0;
    for (size_t i = 0; i < nKeys && nHave < nRequired; i++) {
        if (vKeySig[i]) {
            result << *vKeySig[i];
            nHave++;
        }
    }
    for (; nHave < nRequired; nHave++)
        result << OP_0;
    return result;
}

CScript MergeScriptSigsByType(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                              ScriptOutputType type, const ScriptSolutions& vSolutions, ScriptStack& stack1,
                              ScriptStack& stack2)
{
    switch (type) {
    case OUTPUT_PUBKEY:
    case OUTPUT_PUBKEYHASH:
        if (stack1.empty() || stack1.front().empty()) return PushAllItems(stack2);
        return PushAllItems(stack1);
    case OUTPUT_SCRIPTHASH: {
        if (stack1.empty() || stack1.back().empty()) return PushAllItems(stack2);
        if (stack2.empty() || stack2.back().empty()) return PushAllItems(stack1);
        // Both carry a redeem script: combine what comes before it against that script.
        std::vector<unsigned char> vchRedeem = stack1.back();
        CScript scriptRedeem(vchRedeem.begin(), vchRedeem.end());
        ScriptOutputType type2;
        ScriptSolutions vSolutions2;
        MatchScriptTemplate(scriptRedeem, type2, vSolutions2);
        stack1.pop_back();
        stack2.pop_back();
        CScript result = MergeScriptSigsByType(scriptRedeem, txTo, nIn, type2, vSolutions2, stack1, stack2);
        result << vchRedeem;
        return result;
    }
    case OUTPUT_MULTISIG:
        return MergeMultisigSigs(scriptPubKey, txTo, nIn, vSolutions, stack1, stack2);
    default:
        // Nothing known about the shape: keep the stack with more items, on a tie the first.
        return PushAllItems(stack1.size() >= stack2.size() ? stack1 : stack2);
    }
}

CScript MergeScriptSigs(const CScript& scriptPubKey, const CTransaction& txTo, unsigned int nIn,
                        const CScript& scriptSig1, const CScript& scriptSig2)
{
    // The match result is not needed: a failed match leaves nonstandard (or a multisig whose
    // counts disagree, with its solutions), and both are combined by their type.
    ScriptOutputType type;
    ScriptSolutions vSolutions;
    MatchScriptTemplate(scriptPubKey, type, vSolutions);

    // The scriptSigs are only pushes to collect: they run against an empty transaction, and what
    // they leave on the stack is used whatever the run's result.
    CTransaction txEmpty;
    ScriptStack stack1;
    EvaluateScript(stack1, scriptSig1, txEmpty, 0, 0);
    ScriptStack stack2;
    EvaluateScript(stack2, scriptSig2, txEmpty, 0, 0);

    return MergeScriptSigsByType(scriptPubKey, txTo, nIn, type, vSolutions, stack1, stack2);
}
