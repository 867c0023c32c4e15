#ifndef SOLVENAR_RPC_SIGNRAWTRANSACTION_H
#define SOLVENAR_RPC_SIGNRAWTRANSACTION_H

// signrawtransaction: signs the inputs of a raw transaction with the wallet's keys or with keys
// the caller gives, merges the signatures of other partly signed copies of it, and tells whether
// every input is then fully signed. Nothing is stored or sent.

#include "rpc/jsonvalue.h"

#include <string>

// The hash type of a name of the table ("ALL", "NONE", "SINGLE", each also with "|ANYONECANPAY");
// false for any other text, matched exactly.
bool LookupSigHashType(const std::string& strName, int& nHashTypeOut);

CJsonValue signrawtransaction(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_SIGNRAWTRANSACTION_H
