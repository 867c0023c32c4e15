#ifndef SOLVENAR_RPC_MESSAGESIGN_H
#define SOLVENAR_RPC_MESSAGESIGN_H

// Signed messages: a text signed with the key behind an address, as a 65-byte compact signature
// in Base64 from which the verifier rebuilds the public key, so that verifying needs only the
// address. The desktop message page uses the same hash and signature format.

#include "key/key.h"
#include "rpc/jsonvalue.h"
#include "util/uint256.h"

#include <string>
#include <vector>

// Double SHA-256 of the prefix "Solvenar Signed Message:\n" and the message, each written with its
// length in front (compact size), the message byte for byte as given.
uint256 SignedMessageHash(const std::string& strMessage);

// Whether the compact signature of the message's hash was made by the key with this id: the
// public key is rebuilt from the signature (its header says which of the candidates and which
// form) and its id compared. False for a signature of another length, a bad header, or another
// signer.
bool VerifySignedMessage(const CKeyID& keyID, const std::vector<unsigned char>& vchSig,
                         const std::string& strMessage);

CJsonValue signmessage(const CJsonArray& params, bool fHelp);
CJsonValue verifymessage(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_MESSAGESIGN_H
