/*
 * Builds the argument list for the external miner from the user's settings, a masked form of it
 * for display, and the path of the program to start. PoolMinerArguments uses PoolMinerUrl for the
 * server part, and PoolMinerCommandForLog relies on "--userpass" being directly followed by its
 * value in that list.
 */
#include "qt/poolminercommand.h"

#include "compat/programsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const char* const kProgramName = "minerd";
const char* const kPasswordMask = "********";

// The value as it comes back from the 8-bit text conversion: cut at its first NUL.
QString ThroughCString(const QString& value)
{
    // constData() is read as a C string, so the conversion back ends at the first NUL.
    const QByteArray bytes = value.toUtf8();
    return QString::fromUtf8(bytes.constData());
}

} // namespace

QString PoolMinerUrl(const QString& server, const QString& port)
{
    QString url = server;
    if (!url.contains(QLatin1String("://"))) url.prepend(QLatin1String("http://"));
    return QStringLiteral("%1:%2").arg(url, port);
}

QStringList PoolMinerArguments(const PoolMinerSettings& settings)
{
    // Both values are filled in by one arg() call, so a "%1" or "%2" typed into the user name or
    // password stays as it is.
    const QString userpass = QStringLiteral("%1:%2").arg(settings.username, settings.password);
    return {
        QStringLiteral("--algo"), QStringLiteral("scrypt"),
        QStringLiteral("--scantime"), ThroughCString(settings.scantime),
        QStringLiteral("--url"), ThroughCString(PoolMinerUrl(settings.server, settings.port)),
        QStringLiteral("--userpass"), ThroughCString(userpass),
        QStringLiteral("--threads"), ThroughCString(settings.threads),
        QStringLiteral("--retries"), QStringLiteral("-1"),
        QStringLiteral("-P"),
    };
}

QString PoolMinerCommandForLog(const QString& program, const QStringList& arguments)
{
    QStringList shown = arguments;
    // Stopping one short of the end keeps shown[i + 1] valid when "--userpass" comes last.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != QLatin1String("--userpass")) continue;
        QString& userpass = shown[i + 1];
        // The first colon decides, so a password with colons is masked whole: "user:a:b" becomes
        // "user:********".
        qsizetype colon = userpass.indexOf(QLatin1Char(':'));
        userpass = (colon < 0 ? userpass : userpass.left(colon)) + QLatin1Char(':') +
                   QLatin1String(kPasswordMask);
    }
    return program + QLatin1Char(' ') + shown.join(QLatin1Char(' '));
}

QString FindPoolMinerProgram()
{
    const QString appDirectory = QCoreApplication::applicationDirPath();
    const std::string found = FindProgramOnPath(kProgramName, QFile::encodeName(appDirectory).toStdString());
    if (!found.empty()) return QFile::decodeName(found.c_str());
    return QDir(appDirectory).absoluteFilePath(QLatin1String(kProgramName));
}
