// Reading one text line from a socket, for the text protocols the node speaks as a client (the
// address echo services and IRC discovery).
#ifndef SOLVENAR_NET_RECEIVELINE_H
#define SOLVENAR_NET_RECEIVELINE_H

#include "compat/socket.h"

#include <string>

// Longest line returned at once; a longer line comes back in pieces of this size.
inline constexpr size_t MAX_RECEIVED_LINE_LENGTH = 9000;
// The time a line may take to arrive unless the caller gives another.
inline constexpr int DEFAULT_LINE_TIMEOUT_MILLIS = 20000;

// Reads one byte at a time into strLine (emptied first): a CR ends the line (not kept), LF bytes
// are dropped, and a line of MAX_RECEIVED_LINE_LENGTH characters is returned as it is. When the
// connection ends or fails, a non-empty partial line is returned (true); else false, after
// logging "socket closed\n" or "recv failed: %d\n". False as well once fShuttingDown is set, or
// when no whole line has arrived within nTimeoutMillis ("socket receive timeout\n").
bool ReceiveLine(SOCKET hSocket, std::string& strLine, int nTimeoutMillis = DEFAULT_LINE_TIMEOUT_MILLIS);

#endif // SOLVENAR_NET_RECEIVELINE_H
