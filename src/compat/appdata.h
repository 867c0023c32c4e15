#ifndef SOLVENAR_COMPAT_APPDATA_H
#define SOLVENAR_COMPAT_APPDATA_H

#include <string>

// The user's folder for application data: $XDG_DATA_HOME when it is set to an absolute path, else
// $HOME/.local/share. With fCreate the folder (and its parents) is created when missing. Gives the
// empty text when neither variable leads to a usable folder.
std::string GetApplicationDataFolder(bool fCreate);

// The user's folder for configuration (settings, autostart entries): $XDG_CONFIG_HOME when it is
// set to an absolute path, else $HOME/.config; fCreate and the result as above.
std::string GetUserConfigFolder(bool fCreate);

#endif // SOLVENAR_COMPAT_APPDATA_H
