/*
 * Splits a console line into words, runs it through rpcMethodTable and signals the outcome back as
 * text. The free functions share one way of splitting: request() takes the method and its
 * arguments from it, and the console asks the other two what to keep in its history and what to
 * show. Nothing is remembered from one command to the next.
 */
#include "qt/rpcexecutor.h"

#include "rpc/client.h"
#include "rpc/jsonvalue.h"
#include "rpc/jsonwrite.h"
#include "rpc/methodtable.h"

#include <boost/tokenizer.hpp>

#include <exception>
#include <set>

namespace {

// Transcript categories of the replies.
constexpr int CMD_REPLY = 3;
// Both numbers must equal those of RPCConsole::MessageClass: the reply signal carries a plain int,
// from which the console picks icon and style.
constexpr int CMD_ERROR = 4;

} // namespace

bool ParseConsoleCommand(const std::string& strCommand, std::vector<std::string>& vArgs)
{
    vArgs.clear();
    try {
        boost::escaped_list_separator<char> separator('\\', ' ', '\"');
        boost::tokenizer<boost::escaped_list_separator<char>> tokens(strCommand, separator);
        for (const std::string& token : tokens) vArgs.push_back(token);
    } catch (const boost::escaped_list_error&) {
        // Words split off before the bad backslash are already in vArgs; clearing them keeps
        // callers from seeing half a line.
        vArgs.clear();
        return false;
    }
    return true;
}

// The method name counts as a word, so signrawtransaction with a transaction and a list of inputs
// has three words and passes as harmless, while a fourth word, the keys, makes the line secret.
bool ConsoleCommandCarriesSecret(const std::string& strCommand)
{
    static const std::set<std::string> setSecret = {"walletpassphrase", "walletpassphrasechange",
                                                    "encryptwallet", "importprivkey"};
    std::vector<std::string> vArgs;
    if (!ParseConsoleCommand(strCommand, vArgs)) {
        // The first word as far as it goes: a line that fails to parse may still hold a secret.
        std::string strFirst = strCommand.substr(0, strCommand.find(' '));
        return setSecret.count(strFirst) || strFirst == "signrawtransaction";
    }
    if (vArgs.empty()) return false;
    if (setSecret.count(vArgs[0])) return true;
    // The third argument of signrawtransaction is a list of private keys.
    return vArgs[0] == "signrawtransaction" && vArgs.size() > 3;
}

QString ConsoleCommandForDisplay(const QString& command)
{
    const std::string strCommand = command.toUtf8().toStdString();
    if (!ConsoleCommandCarriesSecret(strCommand)) return command;
    std::vector<std::string> vArgs;
    // Both branches yield the bare method name: "walletpassphrase abc 60" is shown as
    // "walletpassphrase (…)".
    std::string strMethod = ParseConsoleCommand(strCommand, vArgs) && !vArgs.empty()
                                ? vArgs[0]
                                : strCommand.substr(0, strCommand.find(' '));
    return QString::fromStdString(strMethod) + QStringLiteral(" (…)");
}

void RPCExecutor::start()
{
}

void RPCExecutor::request(const QString& command)
{
    std::vector<std::string> vArgs;
    if (!ParseConsoleCommand(command.toUtf8().toStdString(), vArgs)) {
        emit reply(CMD_ERROR, QStringLiteral("Parse error"));
        return;
    }
    if (vArgs.empty()) return; // nothing to run

    try {
        const std::string strMethod = vArgs[0];
        std::vector<std::string> vWords(vArgs.begin() + 1, vArgs.end());
        // Converting the arguments happens inside the try as well, so a failure there is answered
        // like one of the command itself.
        CJsonValue result = rpcMethodTable.Execute(strMethod, ConvertParamsByCommand(strMethod, vWords));

        std::string strPrint;
        if (result.IsNull())
            strPrint = "";
        else if (result.type() == JSON_STR)
            strPrint = result.GetStr();
        else
            strPrint = WriteJson(result, true);
        emit reply(CMD_REPLY, QString::fromUtf8(strPrint.data(), static_cast<qsizetype>(strPrint.size())));
    } catch (const CJsonValue& objError) {
        const std::string strError = WriteJson(objError, false);
        emit reply(CMD_ERROR, QString::fromUtf8(strError.data(), static_cast<qsizetype>(strError.size())));
    } catch (const std::exception& e) {
        emit reply(CMD_ERROR, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    }
}
