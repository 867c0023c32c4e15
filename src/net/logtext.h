// Text that came from outside (a peer, a proxy, a user's host name) made safe for one log line.
#ifndef SOLVENAR_NET_LOGTEXT_H
#define SOLVENAR_NET_LOGTEXT_H

#include <string>

// Printable ASCII (space to '~') as it is; every other byte as \xNN, and the backslash as \\, so
// that the text can neither break the line nor pass for log output of its own.
std::string EscapeForLog(const std::string& str);

#endif // SOLVENAR_NET_LOGTEXT_H
