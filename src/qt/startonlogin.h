#ifndef SOLVENAR_QT_STARTONLOGIN_H
#define SOLVENAR_QT_STARTONLOGIN_H

#include <QByteArray>
#include <QString>

// Starting the wallet when the user logs in: an XDG autostart entry, "solvenar.desktop" in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart), that runs this program with "-min".
namespace GUIUtil {

// Path of the autostart entry; its folder is created when missing. Empty when no configuration
// folder can be found or made: then nothing is read or written anywhere.
QString startupShortcutPath();
// Whether something exists at that path.
bool getStartOnSystemStartup();
// Removes the entry, then with fAutoStart writes it again for the running executable. False when
// the entry cannot be removed, or cannot be written (no folder, no executable path, a write
// error); true otherwise, also when there was nothing to remove.
bool setStartOnSystemStartup(bool fAutoStart);

// The text of an autostart entry that starts the executable from its folder with "-min"; the
// path's bytes are quoted and escaped as desktop entries require.
QByteArray autostartEntry(const QByteArray& executablePath);

} // namespace GUIUtil

#endif // SOLVENAR_QT_STARTONLOGIN_H
