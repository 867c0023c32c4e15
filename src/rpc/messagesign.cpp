/*
 * Signs a text with a wallet key and checks such signatures. Both commands turn the address into a
 * key id and hash the text through SignedMessageHash, so a change to that hash makes earlier
 * signatures fail. Signing takes the private key from the main wallet; verifying recovers a public
 * key from the signature and compares its id with the address's.
 */
#include "rpc/messagesign.h"

#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "rpc/messages.h"
#include "rpc/walletaccounts.h"
#include "script/base58.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <stdexcept>

namespace {

// The key id of an address text; throws -3 for an address that is not valid on this network or
// that is a script address.
CKeyID ParseKeyAddress(const std::string& strAddress)
{
    CBase58Address address(strAddress);
    if (!address.IsValid()) throw MakeRPCError(RPC_TYPE_ERROR, "Invalid address");
    CDestination dest = address.GetDestination();
    // get_if gives null when the destination holds another kind, such as a script hash, which has
    // no single key to sign with.
    const CKeyID* pkeyID = std::get_if<CKeyID>(&dest);
    if (!pkeyID) throw MakeRPCError(RPC_TYPE_ERROR, "Address does not refer to key");
    return *pkeyID;
}

} // namespace

uint256 SignedMessageHash(const std::string& strMessage)
{
    CHashStream ss(SERIAL_HASH, 0);
    // The prefix goes in first, so that a signature over a message cannot double as one over a
    // transaction.
    WriteString(ss, strSignedMessageMagic);
    WriteString(ss, strMessage);
    return ss.GetHash();
}

bool VerifySignedMessage(const CKeyID& keyID, const std::vector<unsigned char>& vchSig,
                         const std::string& strMessage)
{
    CKey key;
    if (!key.RecoverCompact(SignedMessageHash(strMessage), vchSig)) return false;
    // Recovery can succeed with some other key when the text or signature was altered, so this
    // comparison is what ties the signature to the address.
    return GetKeyID(key.GetPubKey()) == keyID;
}

CJsonValue signmessage(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 2)
        throw std::runtime_error("signmessage <solvenaraddress> <message>\n"
                                 "Sign a message with the private key of an address");
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");
    RequireUnlockedWallet();

    const std::string& strAddress = params[0].GetStr();
    const std::string& strMessage = params[1].GetStr();
    const CKeyID keyID = ParseKeyAddress(strAddress);

    CKey key;
    // An address can be well formed and still belong to someone else; the wallet then has no key
    // for it.
    if (!pwalletMain->LookupKey(keyID, key))
        throw MakeRPCError(RPC_WALLET_ERROR, "Private key not available");

    std::vector<unsigned char> vchSig;
    if (!key.SignCompact(SignedMessageHash(strMessage), vchSig))
        throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Sign failed");
    return BytesToBase64(vchSig.data(), vchSig.size());
}

CJsonValue verifymessage(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 3)
        throw std::runtime_error("verifymessage <solvenaraddress> <signature> <message>\n"
                                 "Verify a signed message");
    const std::string& strAddress = params[0].GetStr();
    const std::string& strSign = params[1].GetStr();
    const std::string& strMessage = params[2].GetStr();
    const CKeyID keyID = ParseKeyAddress(strAddress);

    bool fInvalid = false;
    std::vector<unsigned char> vchSig = Base64ToBytes(strSign.c_str(), &fInvalid);
    // Text that is not Base64 is an error, while a decodable signature that does not match gives a
    // plain false.
    if (fInvalid) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Malformed base64 encoding");

    // The key is rebuilt from the signature alone: no wallet key is consulted.
    return VerifySignedMessage(keyID, vchSig, strMessage);
}
