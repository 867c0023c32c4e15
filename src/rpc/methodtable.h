#ifndef SOLVENAR_RPC_METHODTABLE_H
#define SOLVENAR_RPC_METHODTABLE_H

// The command table: every JSON-RPC method by name, with its handler and whether it may run while
// the node is in safe mode, and the one road by which any method runs (Execute).
//
// A handler takes the parameter array and a help flag. When the flag is set, or the parameter
// count is outside what the method takes, it throws std::runtime_error with its help text, whose
// first line is the usage line ("name <required> [optional]"). Failures with a code are thrown as
// error objects (MakeRPCError); any other std::runtime_error that escapes reaches the caller as
// code -1.

#include "rpc/jsonvalue.h"

#include <map>
#include <string>

typedef CJsonValue (*RPCHandler)(const CJsonArray& params, bool fHelp);

struct CRPCMethod
{
    const char* name;
    RPCHandler handler;
    bool allowedInSafeMode;
};

class CRPCMethodTable
{
public:
    // Enters every row under its name; names are unique.
    CRPCMethodTable(const CRPCMethod* pRows, size_t nRows);
    CRPCMethodTable(const CRPCMethodTable&) = delete;
    CRPCMethodTable& operator=(const CRPCMethodTable&) = delete;

    // The row of exactly this name (case-sensitive), or null.
    const CRPCMethod* Find(const std::string& strName) const;

    // Runs the method and returns its value. Throws the error object -32601 "Method not found" for
    // an unknown name, -2 "Safe mode: <warning>" for a method refused in safe mode (both before any
    // lock is taken), and -1 with the text of a std::runtime_error that escapes the handler. The
    // handler runs under cs_main and then the main wallet's cs_wallet (pRPCWalletView), released
    // in reverse order.
    CJsonValue Execute(const std::string& strMethod, const CJsonArray& params) const;

    // The whole help text of the method, or for an empty name the usage lines of every method in
    // ascending name order; "help: unknown command: <name>" for a name not in the table. No final
    // line feed.
    std::string Help(const std::string& strCommand) const;

    // The names, ascending.
    std::map<std::string, const CRPCMethod*>::const_iterator begin() const { return mapMethods.begin(); }
    std::map<std::string, const CRPCMethod*>::const_iterator end() const { return mapMethods.end(); }

private:
    std::map<std::string, const CRPCMethod*> mapMethods;
};

// The node's table, built before main runs.
extern const CRPCMethodTable rpcMethodTable;

// One element of a batch: its reply object. Error objects and std::exception errors become the
// reply's error (the latter as -32700 with the exception's text); never throws an error object.
CJsonValue ExecuteOneRequest(const CJsonValue& valRequest);

// The reply text (one line and a line feed) of the array of replies, one per element in order;
// "[]" for an empty batch.
std::string ExecuteRequestBatch(const CJsonArray& vRequests);

#endif // SOLVENAR_RPC_METHODTABLE_H
