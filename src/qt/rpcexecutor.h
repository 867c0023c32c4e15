#ifndef SOLVENAR_QT_RPCEXECUTOR_H
#define SOLVENAR_QT_RPCEXECUTOR_H

// The debug console's command runner: one instance lives on a thread of its own and runs each
// command line it is sent through the node's JSON-RPC command table (no HTTP, no login), one at a
// time in arrival order, replying with the result or the error as text.

#include <QObject>
#include <QString>

#include <string>
#include <vector>

// Splits a console command line into the method name and its text arguments: the blank separates
// (two blanks give an empty argument, a trailing blank an empty last one), double quotes group
// text with blanks and are dropped (an unclosed quote runs to the end of the line), and a backslash
// makes the next backslash, blank or double quote literal or, before n, stands for a line feed.
// False for a backslash at the very end or before any other character.
bool ParseConsoleCommand(const std::string& strCommand, std::vector<std::string>& vArgs);

// Whether the command line carries a secret (a passphrase or private keys): such a line is kept
// out of the console's history and its arguments are not shown in the transcript. A line that
// does not parse counts as carrying one when its first word names such a command.
bool ConsoleCommandCarriesSecret(const std::string& strCommand);

// The command line as the transcript shows it: a line carrying a secret as its method name alone
// followed by a mask, any other line unchanged.
QString ConsoleCommandForDisplay(const QString& command);

class RPCExecutor : public QObject
{
    Q_OBJECT

public slots:
    void start();
    // Runs the command line; replies with category 3 and the result (an empty text for null, a
    // string as it is, anything else as pretty JSON), or category 4 and "Parse error", the compact
    // JSON error object, or "Error: " and the failure's text.
    void request(const QString& command);

signals:
    void reply(int category, const QString& command);
};

#endif // SOLVENAR_QT_RPCEXECUTOR_H
