/*
 * Creates, decodes, looks up and submits transactions, exchanging them as hex text. Creation
 * appends inputs and then outputs to one local transaction, and a bad element throws, so no partly
 * built result is returned. Decoding and sending share one hex parser; decoding and verbose lookup
 * share one description routine. Sending first looks the transaction up: one in a block is
 * refused, an unknown one must enter the memory pool before wallets hear of it, and one already in
 * the pool goes straight to the relay.
 */
#include "rpc/rawtransaction.h"

#include "chain/mempool.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "net/protocol.h"
#include "net/relay.h"
#include "rpc/describetx.h"
#include "rpc/messages.h"
#include "rpc/paramhelpers.h"
#include "rpc/rawtxhex.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/strencodings.h"
#include "util/uint256.h"

#include <set>
#include <stdexcept>

namespace {

// The inputs of createrawtransaction: objects with a hex "txid" and a "vout" of at least 0.
void AddRawInputs(const CJsonArray& vInputs, CTransaction& tx)
{
    for (const CJsonValue& input : vInputs) {
        // An element that is no object fails with the accessor's type error.
        input.GetObj();
        const CJsonValue txid = input["txid"];
        // Tested before GetStr, so a txid of another type gets this message instead of the
        // accessor's type error.
        if (txid.type() != JSON_STR) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, missing txid key");
        const std::string& strTxid = txid.GetStr();
        // The text must pass this test before SetFromHex parses it below, so malformed text is
        // reported rather than turned into some other hash.
        if (!IsHexString(strTxid)) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, expected hex txid");

        const CJsonValue vout = input["vout"];
        if (vout.type() != JSON_INT) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, missing vout key");
        // The whole integer is tested, so 2^32 is refused rather than wrapped to output 0.
        const int64_t nOutput = vout.GetInt64();
        if (nOutput < 0) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, vout must be positive");
        if (nOutput > 0xffffffffLL) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, vout out of range");

        uint256 hash;
        hash.SetFromHex(strTxid);
        // The cast loses nothing, because the two range tests above leave only values from 0 to
        // 4294967295. Inputs keep the order of the request.
        tx.vin.push_back(CTxIn(COutPoint(hash, static_cast<uint32_t>(nOutput))));
    }
}

// The outputs of createrawtransaction: address -> amount, in member order, each address once.
void AddRawOutputs(const CJsonObject& vOutputs, CTransaction& tx)
{
    // Holds decoded destinations rather than the address texts, so two entries count as duplicates
    // when they pay the same destination.
    std::set<CDestination> setTaken;
    for (const CJsonMember& member : vOutputs) {
        CBase58Address address(member.first);
        if (!address.IsValid()) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid Talvern address:" + member.first);
        const CDestination dest = address.GetDestination();
        // The insertion both tests and records: its second result is false when the destination
        // was already there. Without this, a repeated member name would add a second output.
        if (!setTaken.insert(dest).second)
            throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter, duplicated address: " + member.first);

        CScript scriptPubKey;
        PayToDestination(scriptPubKey, dest);
        // Throws for zero, negative or too large amounts, so each output added here has passed
        // that range check.
        const int64_t nAmount = ValueToAmount(member.second);
        tx.vout.push_back(CTxOut(nAmount, scriptPubKey));
    }
}

// Turns a failed decode into an RPC error, so callers never go on with a partly filled
// transaction.
CTransaction DecodeParamTransaction(const CJsonValue& param)
{
    CTransaction tx;
    if (!DecodeTransactionHex(param.GetStr(), tx)) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "TX decode failed");
    return tx;
}

} // namespace

CJsonValue createrawtransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 2)
        throw std::runtime_error("createrawtransaction [{\"txid\":txid,\"vout\":n},...] {address:amount,...}\n"
                                 "Create a transaction spending given inputs\n"
                                 "(array of objects containing transaction id and output number),\n"
                                 "sending to given address(es).\n"
                                 "Returns hex-encoded raw transaction.\n"
                                 "Note that the transaction's inputs are not signed, and\n"
                                 "it is not stored in the wallet or transmitted to the network.");
    // Both containers are checked before either is read, so a second parameter of the wrong type
    // is reported even if the first holds bad inputs.
    CheckParamTypes(params, {JSON_ARRAY, JSON_OBJ});

    CTransaction tx;
    AddRawInputs(params[0].GetArray(), tx);
    AddRawOutputs(params[1].GetObj(), tx);
    return TransactionToHex(tx);
}

CJsonValue decoderawtransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("decoderawtransaction <hex string>\n"
                                 "Return a JSON object representing the serialized, hex-encoded transaction.");
    CheckParamTypes(params, {JSON_STR});

    const CTransaction tx = DecodeParamTransaction(params[0]);
    CJsonValue result = CJsonValue::EmptyObject();
    // The null hash stands for "no block": the transaction comes from the caller's text and is not
    // looked up.
    DescribeTransaction(tx, uint256(), result);
    return result;
}

CJsonValue getrawtransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 1 || params.size() > 2)
        throw std::runtime_error("getrawtransaction <txid> [verbose=0]\n"
                                 "If verbose=0, returns a string that is\n"
                                 "serialized, hex-encoded data for <txid>.\n"
                                 "If verbose is non-zero, returns an Object\n"
                                 "with information about <txid>.");
    uint256 hash;
    // There is no CheckParamTypes call in this method; the accessors GetStr and GetInt64 enforce
    // the types themselves.
    hash.SetFromHex(params[0].GetStr());
    // The whole integer counts: 2^32 is verbose, not 0.
    const bool fVerbose = params.size() > 1 && params[1].GetInt64() != 0;

    CTransaction tx;
    uint256 hashBlock;
    if (!LookupTransaction(hash, tx, hashBlock))
        throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "No information available about transaction");

    std::string strHex = TransactionToHex(tx);
    if (!fVerbose) return strHex;

    CJsonValue result = CJsonValue::EmptyObject();
    // The text can be moved because the plain reply has already returned above. The description is
    // then added to the same object, next to "hex".
    result.PushMember("hex", std::move(strHex));
    DescribeTransaction(tx, hashBlock, result);
    return result;
}

CJsonValue sendrawtransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("sendrawtransaction <hex string>\n"
                                 "Submits raw transaction (serialized, hex-encoded) to local node and network.");
    CheckParamTypes(params, {JSON_STR});

    const CTransaction tx = DecodeParamTransaction(params[0]);
    // Computed once from the decoded transaction, then used for the lookup, the announcement and
    // the reply.
    const uint256 hashTx = tx.GetHash();

    CTransaction txExisting;
    uint256 hashBlock;
    if (LookupTransaction(hashTx, txExisting, hashBlock)) {
        // A transaction that was found with a null block hash is in the memory pool, not in a
        // block, and falls through to the relay.
        if (!hashBlock.IsNull())
            throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "transaction already in block " + hashBlock.ToHex());
        // Already in the memory pool: only announced again.
    } else {
        CTxDB txdb("r");
        // A rejection throws here, so a refused transaction reaches neither the wallets nor the
        // network.
        if (!SubmitToMemPool(tx, txdb, true)) throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "TX rejected");
        OfferTxToWallets(tx, nullptr, true);
    }

    // Reached both for a newly accepted transaction and for one already in the pool, so calling
    // again with the same hex repeats the announcement and returns the same id until a block
    // contains it.
    RelayTransactionMessage(CInv(INV_TYPE_TX, hashTx), tx);
    return hashTx.ToHex();
}
