#include "qt/startonlogin.h"

#include "compat/appdata.h"
#include "compat/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace GUIUtil {

namespace {

// The string-value escapes of a desktop entry: backslash, line feed, tab, carriage return.
QByteArray EscapeValue(const QByteArray& value)
{
    QByteArray escaped;
    for (char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`', '$' and
// '\' escaped inside the quotes, and '%' doubled so that it is not read as a field code.
QByteArray QuoteExecArgument(const QByteArray& arg)
{
    static const QByteArray reserved(" \t\n\"'\\><~|&;$*?#()`");
    bool fQuote = arg.isEmpty();
    for (char c : arg) {
        if (reserved.contains(c)) fQuote = true;
    }
    QByteArray quoted;
    for (char c : arg) {
        if (c == '%')
            quoted += "%%";
        else if (fQuote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            quoted += QByteArray("\\") + c;
        else
            quoted += c;
    }
    return fQuote ? "\"" + quoted + "\"" : quoted;
}

} // namespace

QString startupShortcutPath()
{
    std::string strConfig = GetUserConfigFolder(true);
    if (strConfig.empty()) return QString();
    QString strFolder =
        QFile::decodeName(QByteArray::fromStdString(strConfig)) + QStringLiteral("/autostart");
    if (!QDir().mkpath(strFolder)) return QString();
    return strFolder + QStringLiteral("/solvenar.desktop");
}

bool getStartOnSystemStartup()
{
    QString strPath = startupShortcutPath();
    return !strPath.isEmpty() && QFileInfo::exists(strPath);
}

QByteArray autostartEntry(const QByteArray& executablePath)
{
    QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(executablePath)).absolutePath());
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Solvenar\n"
           "Exec=" +
           EscapeValue(QuoteExecArgument(executablePath) + " -min") +
           "\n"
           "Path=" +
           EscapeValue(folder) +
           "\n"
           "Terminal=false\n";
}

bool setStartOnSystemStartup(bool fAutoStart)
{
    QString strPath = startupShortcutPath();
    if (strPath.isEmpty()) return !fAutoStart;
    QFileInfo entry(strPath);
    if ((entry.exists() || entry.isSymLink()) && !QFile::remove(strPath)) return false;
    if (!fAutoStart) return true;

    std::string strExecutable = GetExecutablePath();
    if (strExecutable.empty()) return false;
    // Written aside and renamed into place, so that a crash never leaves half an entry.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(autostartEntry(QByteArray::fromStdString(strExecutable)));
    return file.commit();
}

} // namespace GUIUtil
