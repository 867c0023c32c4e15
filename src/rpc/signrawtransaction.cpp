#include "rpc/signrawtransaction.h"

#include "chain/txdb.h"
#include "chain/txinputs.h"
#include "rpc/messages.h"
#include "rpc/paramhelpers.h"
#include "rpc/rawtxhex.h"
#include "rpc/walletaccounts.h"
#include "script/base58.h"
#include "script/interpreter.h"
#include "script/keystore.h"
#include "script/sign.h"
#include "script/transaction.h"
#include "util/strencodings.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

typedef std::map<COutPoint, CScript> PrevOutputMap;

std::vector<CTransaction> DecodeVariants(const CJsonValue& param)
{
    std::vector<CTransaction> vVariants;
    if (!DecodeTransactionVariantsHex(param.GetStr(), vVariants))
        throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "TX decode failed");
    if (vVariants.empty()) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "Missing transaction");
    return vVariants;
}

// The output scripts that the chain and the memory pool know for the inputs. The look-up stops at
// the first spent transaction found nowhere, so later inputs may stay unknown.
void FetchKnownOutputs(const CTransaction& tx, PrevOutputMap& mapPrevOut)
{
    FetchedInputMap mapInputs;
    {
        CTxDB txdb("r");
        bool fInvalid = false;
        FetchInputs(tx, txdb, PendingTxIndexMap(), false, false, mapInputs, fInvalid);
    }
    for (const CTxIn& txin : tx.vin) {
        auto mi = mapInputs.find(txin.prevout.hash);
        if (mi == mapInputs.end()) continue;
        const CTransaction& txPrev = mi->second.second;
        if (txin.prevout.n < txPrev.vout.size()) mapPrevOut[txin.prevout] = txPrev.vout[txin.prevout.n].scriptPubKey;
    }
}

// The caller's previous outputs; an output already known must be given with the same script.
void AddGivenOutputs(const CJsonArray& vPrevOuts, PrevOutputMap& mapPrevOut)
{
    for (const CJsonValue& prevOut : vPrevOuts) {
        if (prevOut.type() != JSON_OBJ)
            throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "expected object with {\"txid'\",\"vout\",\"scriptPubKey\"}");
        CheckObjectTypes(prevOut, {{"txid", JSON_STR}, {"vout", JSON_INT}, {"scriptPubKey", JSON_STR}});

        const std::string strTxid = prevOut["txid"].GetStr();
        if (!IsHexString(strTxid)) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "txid must be hexadecimal");
        uint256 hash;
        hash.SetFromHex(strTxid);

        // The whole integer is tested, so 2^32 is refused rather than wrapped to output 0.
        const int64_t nOutput = prevOut["vout"].GetInt64();
        if (nOutput < 0) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "vout must be positive");
        if (nOutput > 0xffffffffLL) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "vout out of range");

        const std::string strScript = prevOut["scriptPubKey"].GetStr();
        if (!IsHexString(strScript)) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "scriptPubKey must be hexadecimal");
        const std::vector<unsigned char> vchScript = HexToBytes(strScript);
        CScript scriptPubKey(vchScript.begin(), vchScript.end());

        const COutPoint outpoint(hash, static_cast<uint32_t>(nOutput));
        auto mi = mapPrevOut.find(outpoint);
        if (mi == mapPrevOut.end()) {
            mapPrevOut.emplace(outpoint, scriptPubKey);
        } else if (mi->second != scriptPubKey) {
            throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "Previous output scriptPubKey mismatch:\n" +
                                                              mi->second.ToString() + "\nvs:\n" +
                                                              scriptPubKey.ToString());
        }
    }
}

// The caller's secret-key texts, into the call's own store.
void AddGivenKeys(const CJsonArray& vKeys, CBasicKeyStore& keystore)
{
    for (const CJsonValue& keyText : vKeys) {
        CBase58Secret secret;
        if (!secret.SetString(keyText.GetStr()) || !secret.IsValid())
            throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid private key");
        bool fCompressed = false;
        const CKeySecret vchSecret = secret.GetSecret(fCompressed);
        CKey key;
        if (!key.SetSecret(vchSecret, fCompressed)) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid private key");
        keystore.AddKey(key);
    }
}

// Signs and merges every input whose previous output is known; true when all of them then
// verify. A variant with fewer inputs has nothing to give at the positions it lacks.
bool SignAndMerge(CTransaction& txMerged, const std::vector<CTransaction>& vVariants, const PrevOutputMap& mapPrevOut,
                  const CKeyStore& keystore, int nHashType)
{
    bool fComplete = true;
    for (unsigned int i = 0; i < txMerged.vin.size(); i++) {
        auto mi = mapPrevOut.find(txMerged.vin[i].prevout);
        if (mi == mapPrevOut.end()) {
            fComplete = false;
            continue;
        }
        const CScript& prevPubKey = mi->second;

        txMerged.vin[i].scriptSig.clear();
        SignTxInput(keystore, prevPubKey, txMerged, i, nHashType);
        for (const CTransaction& txVariant : vVariants) {
            if (i >= txVariant.vin.size()) continue;
            txMerged.vin[i].scriptSig =
                MergeScriptSigs(prevPubKey, txMerged, i, txMerged.vin[i].scriptSig, txVariant.vin[i].scriptSig);
        }
        if (!VerifyInputScripts(txMerged.vin[i].scriptSig, prevPubKey, txMerged, i, true, 0)) fComplete = false;
    }
    return fComplete;
}

} // namespace

bool LookupSigHashType(const std::string& strName, int& nHashTypeOut)
{
    // Built on first use; the initialisation of a local static is safe against concurrent calls.
    static const std::map<std::string, int> mapSigHashTypes = {
        {"ALL", HASHTYPE_ALL},
        {"ALL|ANYONECANPAY", HASHTYPE_ALL | HASHTYPE_ANYONECANPAY},
        {"NONE", HASHTYPE_NONE},
        {"NONE|ANYONECANPAY", HASHTYPE_NONE | HASHTYPE_ANYONECANPAY},
        {"SINGLE", HASHTYPE_SINGLE},
        {"SINGLE|ANYONECANPAY", HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY},
    };
    auto mi = mapSigHashTypes.find(strName);
    if (mi == mapSigHashTypes.end()) return false;
    nHashTypeOut = mi->second;
    return true;
}

CJsonValue signrawtransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 4)
        throw std::runtime_error(
            "signrawtransaction <hex string> [{\"txid\":txid,\"vout\":n,\"scriptPubKey\":hex},...] [<privatekey1>,...] "
            "[sighashtype=\"ALL\"]\n"
            "Sign inputs for raw transaction (serialized, hex-encoded).\n"
            "Second optional argument is an array of previous transaction outputs that\n"
            "this transaction depends on but may not yet be in the blockchain.\n"
            "Third optional argument is an array of base58-encoded private\n"
            "keys that, if given, will be the only keys used to sign the transaction.\n"
            "Fourth option is a string that is one of six values; ALL, NONE, SINGLE or\n"
            "ALL|ANYONECANPAY, NONE|ANYONECANPAY, SINGLE|ANYONECANPAY.\n"
            "Returns json object with keys:\n"
            "  hex : raw transaction with signature(s) (hex-encoded string)\n"
            "  complete : 1 if transaction has a complete set of signature (0 if not)" +
            (pwalletMain ? PassphraseHelpSuffix() : std::string()));

    // Without a key list the wallet's keys sign, and a locked wallet refuses before any parameter
    // is looked at.
    const bool fGivenKeys = params.size() > 2;
    if (!fGivenKeys && pwalletMain) RequireUnlockedWallet();

    CheckParamTypes(params, {JSON_STR, JSON_ARRAY, JSON_ARRAY});

    const std::vector<CTransaction> vVariants = DecodeVariants(params[0]);
    CTransaction txMerged = vVariants[0];

    PrevOutputMap mapPrevOut;
    FetchKnownOutputs(txMerged, mapPrevOut);
    if (params.size() > 1) AddGivenOutputs(params[1].GetArray(), mapPrevOut);

    // The given keys are the only ones used, also when the list is empty. A node without a wallet
    // signs nothing but still merges.
    CBasicKeyStore keystoreGiven;
    if (fGivenKeys) AddGivenKeys(params[2].GetArray(), keystoreGiven);
    const CKeyStore* pkeystore = &keystoreGiven;
    if (!fGivenKeys && pwalletMain) pkeystore = pwalletMain;

    int nHashType = HASHTYPE_ALL;
    if (params.size() > 3 && !LookupSigHashType(params[3].GetStr(), nHashType))
        throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid sighash param");

    const bool fComplete = SignAndMerge(txMerged, vVariants, mapPrevOut, *pkeystore, nHashType);

    CJsonValue result = CJsonValue::EmptyObject();
    result.PushMember("hex", TransactionToHex(txMerged));
    result.PushMember("complete", fComplete);
    return result;
}
