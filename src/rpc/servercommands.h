#ifndef SOLVENAR_RPC_SERVERCOMMANDS_H
#define SOLVENAR_RPC_SERVERCOMMANDS_H

// The methods about the server itself.

#include "rpc/jsonvalue.h"

// "help [command]": the usage lines of every method, or the whole help text of one.
CJsonValue help(const CJsonArray& params, bool fHelp);

// "stop": asks the node to shut down and answers at once, before it stops.
CJsonValue stop(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_SERVERCOMMANDS_H
