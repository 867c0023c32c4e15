#ifndef SOLVENAR_RPC_LISTUNSPENT_H
#define SOLVENAR_RPC_LISTUNSPENT_H

// listunspent: the outputs the main wallet could spend, with what a raw transaction needs to
// spend them. Reads the wallet and changes nothing.

#include "rpc/jsonvalue.h"

CJsonValue listunspent(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_LISTUNSPENT_H
