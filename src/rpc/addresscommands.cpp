/*
 * Answers two commands about addresses. validateaddress parses a text and, for an address the
 * wallet owns, lets DescribeAddress add what the wallet knows of the key or script behind it.
 * addmultisigaddress goes the other way: it turns a list of keys into a multisignature script,
 * stores that in the wallet and returns its address. Both work on the global pwalletMain, which
 * may be null, so each tests it before the wallet is used.
 */
#include "rpc/addresscommands.h"

#include "rpc/messages.h"
#include "rpc/walletaccounts.h"
#include "script/base58.h"
#include "script/script.h"
#include "util/strencodings.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <cinttypes>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Needs a loaded wallet. The address carries only a hash, so the key itself has to come from the
// wallet; a serialized key of 33 bytes is compressed, one of 65 is not.
void DescribeKey(const CKeyID& keyID, CJsonValue& obj)
{
    CPublicKey vchPubKey;
    pwalletMain->LookupPubKey(keyID, vchPubKey);
    obj.PushMember("isscript", false);
    obj.PushMember("pubkey", BytesToHex(vchPubKey));
    obj.PushMember("iscompressed", vchPubKey.size() == 33);
}

// Needs a loaded wallet. The type reported is that of the script behind the hash: for a 2-of-3
// script the addresses are those of its three keys and sigsrequired is 2.
void DescribeScript(const CScriptID& scriptID, CJsonValue& obj)
{
    CScript subscript;
    pwalletMain->LookupCScript(scriptID, subscript);
    ScriptOutputType type = OUTPUT_NONSTANDARD;
    std::vector<CDestination> vDestinations;
    int nRequired = 0;
    GetScriptDestinations(subscript, type, vDestinations, nRequired);
    obj.PushMember("isscript", true);
    const char* pszType = GetOutputTypeName(type);
    // The type name can be null, which must not be handed on as a text.
    obj.PushMember("script", pszType ? pszType : "nonstandard");
    CJsonValue addresses = CJsonValue::EmptyArray();
    for (const CDestination& dest : vDestinations)
        addresses.PushBack(CBase58Address(dest).ToString());
    obj.PushMember("addresses", std::move(addresses));
    if (type == OUTPUT_MULTISIG) obj.PushMember("sigsrequired", nRequired);
}

// The public key of one element of addmultisigaddress's key list: a key address whose full key
// the wallet knows, or the hex of a serialized key.
CKey ParseMultisigKey(const std::string& strKey)
{
    CKey key;
    // The address form is tried first and hex second; a text that is neither reaches the last
    // throw. Both forms end in the same validity check, so a returned key always holds a public
    // key that passed it.
    CBase58Address address(strKey);
    if (address.IsValid()) {
        CDestination dest = address.GetDestination();
        const CKeyID* pkeyID = std::get_if<CKeyID>(&dest);
        // A script address is valid as an address but has no single key to put into the list.
        if (!pkeyID) throw std::runtime_error(strKey + " does not refer to a key");
        CPublicKey vchPubKey;
        if (!pwalletMain->LookupPubKey(*pkeyID, vchPubKey))
            throw std::runtime_error("no full public key for address " + strKey);
        if (!IsValidPubKey(vchPubKey) || !key.SetPubKey(vchPubKey))
            throw std::runtime_error(" Invalid public key: " + strKey);
        return key;
    }
    if (IsHexString(strKey)) {
        CPublicKey vchPubKey = HexToBytes(strKey);
        if (!IsValidPubKey(vchPubKey) || !key.SetPubKey(vchPubKey))
            throw std::runtime_error(" Invalid public key: " + strKey);
        return key;
    }
    throw std::runtime_error(" Invalid public key: " + strKey);
}

} // namespace

void DescribeAddress(const CDestination& dest, CJsonValue& obj)
{
    // A destination that is neither a key nor a script leaves obj unchanged.
    if (const CKeyID* pkeyID = std::get_if<CKeyID>(&dest))
        DescribeKey(*pkeyID, obj);
    else if (const CScriptID* pscriptID = std::get_if<CScriptID>(&dest))
        DescribeScript(*pscriptID, obj);
}

CJsonValue validateaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("validateaddress <solvenaraddress>\n"
                                 "Return information about <solvenaraddress>.");
    CBase58Address address(params[0].GetStr());
    // An invalid address is an answer, not an error: the reply then holds only "isvalid": false.
    const bool fValid = address.IsValid();

    CJsonValue ret = CJsonValue::EmptyObject();
    ret.PushMember("isvalid", fValid);
    if (fValid) {
        CDestination dest = address.GetDestination();
        ret.PushMember("address", address.ToString());
        // Without a wallet nothing is mine and nothing is labelled.
        const bool fMine = pwalletMain && IsMine(*pwalletMain, dest);
        ret.PushMember("ismine", fMine);
        // fMine is true only with a wallet, which the describing functions use without testing for
        // it.
        if (fMine) DescribeAddress(dest, ret);
        // Outside the ownership test, so an address of someone else that is in the address book
        // shows its label as well. An entry with an empty label still gives an "account" member;
        // no entry gives none.
        if (pwalletMain) {
            if (const std::optional<std::string> label = pwalletMain->FindAddressLabel(dest))
                ret.PushMember("account", *label);
        }
    }
    return ret;
}

CJsonValue addmultisigaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 3)
        throw std::runtime_error("addmultisigaddress <nrequired> <'[\"key\",\"key\"]'> [account]\n"
                                 "Add a nrequired-to-sign multisignature address to the wallet\"\n"
                                 "each key is a Solvenar address or hex-encoded public key\n"
                                 "If [account] is specified, assign address to [account].");
    const int64_t nRequired = params[0].GetInt64();
    const CJsonArray& keys = params[1].GetArray();
    std::string strAccount;
    if (params.size() > 2) strAccount = ParseAccountName(params[2]);
    // Comes after the parameters are read, so one of the wrong type is reported first, with or
    // without a wallet.
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");

    if (nRequired < 1)
        throw std::runtime_error("a multisignature address must require at least one key to redeem");
    // Compared as signed 64-bit numbers, before any narrowing: 3 required with 2 keys given stops
    // here.
    if (static_cast<int64_t>(keys.size()) < nRequired)
        throw std::runtime_error(
            FormatString("not enough keys supplied (got %" PRIu64 " keys, but need at least %" PRId64 " to redeem)",
                         static_cast<uint64_t>(keys.size()), nRequired));
    // The counts are written as the single opcodes OP_1 to OP_16; refused before anything is
    // built or stored.
    if (keys.size() > static_cast<size_t>(MAX_MULTISIG_KEYS))
        throw MakeRPCError(
            RPC_INVALID_PARAMETER,
            FormatString("Number of addresses involved in the multisignature address creation > %d",
                         MAX_MULTISIG_KEYS));

    std::vector<CKey> vKeys;
    vKeys.reserve(keys.size());
    // All the keys are parsed before the wallet is changed, so one bad key throws and leaves
    // nothing stored.
    for (const CJsonValue& value : keys)
        vKeys.push_back(ParseMultisigKey(value.GetStr()));

    CScript inner;
    // The cast loses nothing: the checks above leave nRequired between 1 and the number of keys,
    // itself at most MAX_MULTISIG_KEYS.
    if (!PayToMultisig(inner, static_cast<int>(nRequired), vKeys))
        throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid multisignature counts");
    const CScriptID innerID = GetScriptID(inner);

    // The address holds only the script's hash, and the script cannot be recovered from it; the
    // wallet has to keep the script to recognise and spend what is paid there.
    pwalletMain->AddCScript(inner);
    // Without an account parameter strAccount is empty, and the entry is made with an empty label.
    pwalletMain->SetAddressBookEntry(CDestination(innerID), strAccount);
    return CBase58Address(CDestination(innerID)).ToString();
}
