// Peer discovery over IRC: a listening node logs on to the discovery server under a nickname that
// encodes its address and port, joins the network's channel and learns the addresses of the other
// members from their nicknames.
#ifndef SOLVENAR_NET_IRCSEED_H
#define SOLVENAR_NET_IRCSEED_H

#include "compat/socket.h"
#include "net/netaddress.h"
#include "net/outsidehosts.h"

#include <string>

// How the discovery thread talks to its server.
struct CIrcSeedOptions
{
    CIrcServerSetting server = GetIrcServerSetting();
    // One second of the reconnection waits.
    int nWaitStepMillis = 1000;
    // Longest silence of the server before the connection counts as lost.
    int nLineTimeoutMillis = 10 * 60 * 1000;
};

// False at once when shutdown has begun; else logs "IRC waiting %d seconds to reconnect\n" and
// sleeps nSeconds steps, false as soon as shutdown begins.
bool WaitBeforeReconnect(int nSeconds, int nWaitStepMillis = 1000);

// Sends the whole line (logged unless it is a PONG); false when a send fails.
bool SendIrcLine(SOCKET hSocket, const std::string& strLine);
// The next line that is not a PING; a PING is answered with PONG at once. False when reading fails
// or shutdown has begun.
bool ReceiveIrcLine(SOCKET hSocket, std::string& strLine, int nTimeoutMillis);
// Reads lines until one contains one of the texts (empty ones are not looked for): its number, 1
// to 4, tried in order on each line; 0 when reading fails.
int ReceiveUntilMatch(SOCKET hSocket, int nTimeoutMillis, const char* psz1, const char* psz2 = nullptr,
                      const char* psz3 = nullptr, const char* psz4 = nullptr);
// The next line whose second word is strCode; false when reading fails.
bool ReceiveReplyCode(SOCKET hSocket, const std::string& strCode, std::string& strLine, int nTimeoutMillis);
// This node's address as the server sees it, from the USERHOST reply; the host text is read as an
// address text only, never resolved.
bool GetIPFromIRC(SOCKET hSocket, const std::string& strMyName, CNetAddr& ipRet, int nTimeoutMillis);

// "u" and the Base58 text of the IPv4 address, the port (both big-endian) and 4 check bytes;
// empty for an address that is not IPv4.
std::string EncodeIrcNick(const CService& addr);
// The address of a "u" nickname; false when it does not decode, fails its check or does not hold
// exactly 6 bytes.
bool DecodeIrcNick(const std::string& strNick, CService& addrRet);

// The thread body: nothing with -connect, -listen=0 or -irc=0; otherwise connects, registers,
// joins and reads the channel until shutdown, waiting longer after every failure.
void RunIrcSeed(const CIrcSeedOptions& options);

// The thread entry ("talvern-ircseed") over the built-in server; exceptions are reported and end
// the thread only. The argument is not used.
void ThreadIRCSeed(void* parg);

#endif // SOLVENAR_NET_IRCSEED_H
