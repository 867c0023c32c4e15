/*
 * Reads a line through a loop that waits in short slices for data and then takes one byte without
 * blocking. Reading singly leaves whatever follows the CR in the socket: after "ab\r\n" the LF
 * stays there, and the next call drops it.
 */
#include "net/receiveline.h"

#include "util/log.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace {

// Longest single wait, so that shutdown is noticed while the other end is silent.
constexpr int WAIT_SLICE_MILLIS = 200;

} // namespace

bool ReceiveLine(SOCKET hSocket, std::string& strLine, int nTimeoutMillis)
{
    strLine.clear();
    // Fixed once for the whole line, so a sender that trickles bytes cannot extend it.
    const int64_t nDeadline = GetUnixTimeMillis() + nTimeoutMillis;
    while (true) {
        const int64_t nLeft = nDeadline - GetUnixTimeMillis();
        if (nLeft <= 0) {
            WriteDebugLog("socket receive timeout\n");
            return false;
        }
        struct pollfd pfd = {hSocket, POLLIN, 0};
        const int nReady = poll(&pfd, 1, static_cast<int>(std::min<int64_t>(nLeft, WAIT_SLICE_MILLIS)));
        if (nReady == 0 || (nReady < 0 && errno == EINTR)) {
            if (fShuttingDown) return false;
            continue;
        }

        char c;
        // Poll may report data that is then not there, and a blocking recv would outlast the
        // deadline. A failed poll is treated as a failed recv.
        const ssize_t nBytes = (nReady < 0) ? -1 : recv(hSocket, &c, 1, MSG_DONTWAIT);
        if (nBytes > 0) {
            if (c == '\n') continue;
            if (c == '\r') return true;
            strLine += c;
            if (strLine.size() >= MAX_RECEIVED_LINE_LENGTH) return true;
            continue;
        }

        if (fShuttingDown) return false;
        // Meaningful only when nBytes is negative; a closed connection gives 0 and sets no error.
        const int nError = GetLastSocketError();
        if (nBytes < 0) {
            if (nError == EMSGSIZE) continue;
            if (nError == EWOULDBLOCK || nError == EAGAIN || nError == EINTR || nError == EINPROGRESS) {
                // The pause keeps a repeating temporary error from turning the loop into a busy
                // one.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
        }
        if (!strLine.empty()) return true;
        if (nBytes == 0) {
            WriteDebugLog("socket closed\n");
        } else {
            WriteDebugLog("recv failed: %d\n", nError);
        }
        return false;
    }
}
