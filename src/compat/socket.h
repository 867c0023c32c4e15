// The socket handle of the networking code: a POSIX file descriptor, with the names the code uses
// for the invalid handle and a failed call.
#ifndef SOLVENAR_COMPAT_SOCKET_H
#define SOLVENAR_COMPAT_SOCKET_H

#include <cerrno>

#include <unistd.h>

typedef int SOCKET;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// The error of the last failed socket call on this thread.
inline int GetLastSocketError()
{
    return errno;
}

// Closes the socket when it is open and sets the handle to INVALID_SOCKET; false when close failed.
inline bool CloseSocket(SOCKET& hSocket)
{
    if (hSocket == INVALID_SOCKET) return false;
    int nRet = close(hSocket);
    hSocket = INVALID_SOCKET;
    return nRet == 0;
}

#endif // SOLVENAR_COMPAT_SOCKET_H
