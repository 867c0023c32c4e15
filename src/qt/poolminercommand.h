#ifndef SOLVENAR_QT_POOLMINERCOMMAND_H
#define SOLVENAR_QT_POOLMINERCOMMAND_H

// The command line of the external pool miner "minerd", and where the program is found.

#include <QString>
#include <QStringList>

struct PoolMinerSettings {
    QString scantime; // decimal seconds
    QString server;   // host name, or a URL naming its scheme
    QString port;
    QString username;
    QString password;
    QString threads; // decimal
};

// The server text with "http://" in front unless it holds "://", then ":" and the port text.
QString PoolMinerUrl(const QString& server, const QString& port);

// "--algo" "scrypt" "--scantime" s "--url" u "--userpass" "user:password" "--threads" n
// "--retries" "-1" "-P", every value cut at an embedded NUL (as an 8-bit C string would be).
QStringList PoolMinerArguments(const PoolMinerSettings& settings);

// The program and its arguments joined by blanks, the password in "--userpass" replaced by
// asterisks: the command as the log list may show it.
QString PoolMinerCommandForLog(const QString& program, const QStringList& arguments);

// "minerd" in the application's own folder, else on PATH; never the working directory. When
// neither has it, the path it would have in the application's folder, so that starting it fails.
QString FindPoolMinerProgram();

#endif // SOLVENAR_QT_POOLMINERCOMMAND_H
