/*
 * Checks the desktop entry that starts the program at login: where it lies, what it contains, and
 * what the switch answers when the file system refuses. The first four tests go through GUIUtil's
 * path, get and set calls and look at real files, while the last one passes paths to
 * autostartEntry and writes nothing. The file tests count on a configuration folder with no entry
 * left over from another test.
 */
#include "qt/startonlogin.h"

#include "compat/files.h"

#include "guitestenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A file that cannot be opened reads as empty, so a missing entry shows up as a failed comparison
// in the caller.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// Returns the rest of the first line with this prefix. A missing line and a line with an empty
// value both give an empty result.
QByteArray LineStarting(const QByteArray& text, const QByteArray& prefix)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    return QByteArray();
}

} // namespace

TEST(StartOnLoginTest, EntryWrittenAndRemovedInTheConfigFolder)
{
    const QString path = GuiTestConfigDirectory() + "/autostart/solvenar.desktop";
    EXPECT_EQ(GUIUtil::startupShortcutPath(), path);
    EXPECT_FALSE(GUIUtil::getStartOnSystemStartup());

    ASSERT_TRUE(GUIUtil::setStartOnSystemStartup(true));
    EXPECT_TRUE(GUIUtil::getStartOnSystemStartup());
    QByteArray entry = ReadFile(path);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(LineStarting(entry, "Type="), "Application");
    QByteArray executable = QByteArray::fromStdString(GetExecutablePath());
    // With an empty path the comparisons below would say nothing about the program's location.
    ASSERT_FALSE(executable.isEmpty());
    EXPECT_EQ(LineStarting(entry, "Exec="), executable + " -min");
    EXPECT_EQ(LineStarting(entry, "Path="),
              QFile::encodeName(QFileInfo(QFile::decodeName(executable)).absolutePath()));

    // Enabling again replaces the entry.
    QFile::remove(path);
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\nExec=/old/place/solvenar-qt -min\n");
    // Closing writes the buffered text out, so the old entry is on disk before the setting is
    // switched on again.
    stale.close();
    ASSERT_TRUE(GUIUtil::setStartOnSystemStartup(true));
    EXPECT_EQ(LineStarting(ReadFile(path), "Exec="), executable + " -min");

    EXPECT_TRUE(GUIUtil::setStartOnSystemStartup(false));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(GUIUtil::getStartOnSystemStartup());
    // Nothing to remove is no failure.
    EXPECT_TRUE(GUIUtil::setStartOnSystemStartup(false));
}

TEST(StartOnLoginTest, UnwritableFolderIsReported)
{
    // The autostart folder is a file: the entry cannot be written.
    const QString configDir = GuiTestConfigDirectory();
    // An ordinary file with the folder's name keeps the folder from being created.
    QFile blocker(configDir + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(GUIUtil::startupShortcutPath(), "");
    EXPECT_FALSE(GUIUtil::setStartOnSystemStartup(true));
    EXPECT_FALSE(GUIUtil::getStartOnSystemStartup());
}

TEST(StartOnLoginTest, EntryThatCannotBeRemovedIsReported)
{
    // Something that is not a file sits where the entry goes, and a file removal cannot take it.
    const QString path = GuiTestConfigDirectory() + "/autostart/solvenar.desktop";
    // The folder at the entry's path is given a subfolder, so removing an empty directory would
    // not clear the way either.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    // Whatever exists at the path counts as enabled, even a directory.
    EXPECT_TRUE(GUIUtil::getStartOnSystemStartup());
    EXPECT_FALSE(GUIUtil::setStartOnSystemStartup(false));
    EXPECT_FALSE(GUIUtil::setStartOnSystemStartup(true));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(StartOnLoginTest, NoConfigurationFolderMeansNoEntryAnywhere)
{
    // An empty folder becomes the current directory, so an entry written to a relative path would
    // turn up in it.
    const QString workDir = GuiTestDirectory() + "/work";
    QDir().mkpath(workDir);
    const QString oldWorkDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    // The XDG base directory rules tell programs to ignore a relative path here, and without HOME
    // there is no default to fall back on.
    qputenv("XDG_CONFIG_HOME", "relative");

    EXPECT_EQ(GUIUtil::startupShortcutPath(), "");
    EXPECT_FALSE(GUIUtil::getStartOnSystemStartup());
    EXPECT_FALSE(GUIUtil::setStartOnSystemStartup(true));
    EXPECT_TRUE(GUIUtil::setStartOnSystemStartup(false));
    // Hidden names are listed too, since a folder such as ".config" would otherwise go unnoticed.
    EXPECT_TRUE(QDir(workDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // Environment and current directory belong to the whole process, so later tests need them
    // back.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QDir::setCurrent(oldWorkDir);
}

TEST(StartOnLoginTest, ExecLineQuotesAndEscapesThePath)
{
    struct Case
    {
        QByteArray path;
        QByteArray exec;
    };
    // The backslash case shows both passes: one backslash becomes two inside the quotes, then four
    // when the value is escaped. The percent sign is doubled but does not by itself call for
    // quotes.
    const Case cases[] = {
        {"/usr/bin/solvenar-qt", "/usr/bin/solvenar-qt -min"},
        {"/opt/My Apps/solvenar-qt", "\"/opt/My Apps/solvenar-qt\" -min"},
        // Inside quotes '"', '`', '$' and '\' take a backslash; then every backslash of the value
        // is doubled.
        {"/opt/a\"b/x", "\"/opt/a\\\\\"b/x\" -min"},
        {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\" -min"},
        {"/opt/a`b`/x", "\"/opt/a\\\\`b\\\\`/x\" -min"},
        {"/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\" -min"},
        {"/opt/a;rm -rf ~/x", "\"/opt/a;rm -rf ~/x\" -min"},
        // '%' would start a field code.
        {"/opt/100%/x", "/opt/100%%/x -min"},
        // A line feed can never end the line early.
        {"/opt/a\nExec=evil/x", "\"/opt/a\\nExec=evil/x\" -min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray entry = GUIUtil::autostartEntry(c.path);
        EXPECT_EQ(LineStarting(entry, "Exec="), c.exec);
        // The path with a line feed carries its own "Exec=" text; a second match would mean that
        // it had started a line.
        EXPECT_EQ(entry.count("\nExec="), 1);
    }
    // The folder is written plainly: the blank that makes the Exec line quote its path brings no
    // quotes here.
    EXPECT_EQ(LineStarting(GUIUtil::autostartEntry("/opt/a b/x"), "Path="), "/opt/a b");
}
