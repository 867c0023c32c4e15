#ifndef SOLVENAR_RPC_CLIENT_H
#define SOLVENAR_RPC_CLIENT_H

// The client side of JSON-RPC: typed parameters from command-line words, one call to a server, and
// the command-line front end.

#include "rpc/jsonvalue.h"

#include <string>
#include <vector>

// The words as parameters: texts, except those that the conversion table types by method and
// position (bool, integer, real, object, array), which are read as one whole JSON value (white space
// around it allowed, nothing else: "1,5" is no amount). Throws std::runtime_error
// "Error parsing JSON:<word>" or the accessor's type error.
CJsonArray ConvertParamsByCommand(const std::string& strMethod, const std::vector<std::string>& vWords);

// The request body {"method", "params", "id"} on one line, with a line feed.
std::string FormatRPCRequest(const std::string& strMethod, const CJsonArray& params, const CJsonValue& id);

// Sends one call to the server of -rpcconnect (default 127.0.0.1) and -rpcport (default 33111),
// over TLS with -rpcssl, with -rpcuser and -rpcpassword, and returns the reply object. Every
// failure is a std::runtime_error with the text the user sees.
CJsonValue CallRPCServer(const std::string& strMethod, const CJsonArray& params);

// The command-line front end: options (words before the method that begin with "-") are skipped,
// the method is called with the words after it. Prints the result (texts bare, other values as
// indented JSON) to standard output and returns 0; prints "error: ..." to standard error and
// returns the error's code made positive for an error reply, 87 for a local failure.
int CommandLineRPC(int argc, char* argv[]);

#endif // SOLVENAR_RPC_CLIENT_H
