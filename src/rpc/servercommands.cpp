/*
 * Both commands throw their usage text as a runtime_error for fHelp or a wrong parameter count,
 * and otherwise leave the work to rpcMethodTable or RequestShutdown.
 */
#include "rpc/servercommands.h"

#include "rpc/methodtable.h"
#include "util/shutdown.h"

#include <stdexcept>

CJsonValue help(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("help [command]\n"
                                 "List commands, or get help for a command.");
    // Stays empty when no command is named, which asks for the list.
    std::string strCommand;
    if (!params.empty()) strCommand = params[0].GetStr();
    return rpcMethodTable.Help(strCommand);
}

CJsonValue stop(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("stop\n"
                                 "Stop Solvenar server.");
    RequestShutdown();
    return "Solvenar server has now stopped running!";
}
