#ifndef SOLVENAR_RPC_ADDRESSCOMMANDS_H
#define SOLVENAR_RPC_ADDRESSCOMMANDS_H

// Addresses as objects of the wallet: what stands behind an address (validateaddress), and
// m-of-n multisignature script addresses kept in the wallet under an account
// (addmultisigaddress).

#include "rpc/jsonvalue.h"
#include "script/standard.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

// The members that describe a destination the wallet owns, appended to obj: for a key id
// "isscript" false, "pubkey" and "iscompressed"; for a script id "isscript" true, "script",
// "addresses" and (multisig only) "sigsrequired"; nothing for no destination.
void DescribeAddress(const CDestination& dest, CJsonValue& obj);

CJsonValue validateaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue addmultisigaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

#endif // SOLVENAR_RPC_ADDRESSCOMMANDS_H
