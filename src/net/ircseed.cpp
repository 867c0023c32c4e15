/*
 * Finds peers through an IRC channel in which nodes carry their address and port in their
 * nicknames. RunIrcSeed loops over connections and chooses the wait between them; RunIrcSession
 * registers, joins the channel and passes the nicknames it sees there to the address manager.
 * Everything read from the server goes through ReceiveIrcLine, which answers pings on the way, so
 * each helper waiting for a certain reply also keeps the connection alive. EncodeIrcNick and
 * DecodeIrcNick are the two directions of the nickname format and must change together.
 */
#include "net/ircseed.h"

#include "crypto/hash.h"
#include "net/addrman.h"
#include "net/connect.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/protocol.h"
#include "net/receiveline.h"
#include "script/base58.h"
#include "util/log.h"
#include "util/network.h"
#include "util/random.h"
#include "util/shutdown.h"
#include "util/strencodings.h"
#include "util/threadname.h"
#include "util/time.h"

#include <cinttypes>
#include <cstring>
#include <exception>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>

namespace {

// Longer channel lines are skipped whole.
constexpr size_t MAX_CHANNEL_LINE_LENGTH = 900;
constexpr size_t MAX_NAME_LENGTH = 9999;
// Addresses learned on IRC count as seen 51 minutes earlier than they were.
constexpr int64_t IRC_TIME_PENALTY = 51 * 60;

std::vector<std::string> Words(const std::string& strLine)
{
    std::vector<std::string> vWords;
    SplitString(strLine, ' ', vWords);
    return vWords;
}

// Shared by encoding and decoding, so both compute the check bytes the same way: the first 4 bytes
// of the double SHA-256.
void FirstFourCheckBytes(const unsigned char* pbegin, const unsigned char* pend, unsigned char* pchCheck)
{
    const uint256 hash = DoubleSha256(pbegin, pend);
    std::memcpy(pchCheck, hash.begin(), 4);
}

// Gives "#solvenar00" outside the test network, as the number is fixed at 0 and padded to two
// digits.
std::string GetChannelName()
{
    if (fTestNetwork) return "#solvenarTEST3";
    char buf[32];
    snprintf(buf, sizeof(buf), "#solvenar%02d", 0);
    return buf;
}

// One connection to the server: registration, the channel and its lines. The result tells the
// caller how it ended.
enum class IrcSessionEnd {
    ERROR,       // the connection or the registration failed
    NAME_IN_USE, // the server refused the nickname
    ENDED,       // registered, then the connection ended
};

// nStartTime is written only once registration is through, so the caller may use it only after
// ENDED.
IrcSessionEnd RunIrcSession(const CIrcSeedOptions& options, const CService& addrConnect, int64_t& nStartTime)
{
    SOCKET hSocket;
    if (!ConnectSocket(addrConnect, hSocket)) {
        WriteDebugLog("IRC connect failed\n");
        return IrcSessionEnd::ERROR;
    }
    const int nTimeout = options.nLineTimeoutMillis;

    // Registration starts only after the server has reported on its host name lookup; any of the
    // four texts will do.
    if (!ReceiveUntilMatch(hSocket, nTimeout, "Found your hostname", "using your IP address instead",
                           "Couldn't look up your hostname", "ignoring hostname")) {
        CloseSocket(hSocket);
        return IrcSessionEnd::ERROR;
    }

    CNetAddr addrIPv4("1.2.3.4", false);
    CService addrLocal;
    std::string strMyName;
    if (SelectLocalAddress(addrLocal, &addrIPv4))
        strMyName = EncodeIrcNick(GetLocalPeerAddress(&addrConnect));
    // Without an IPv4 address to announce, the nickname is "x" and a random number. Nodes reading
    // the channel decode only names that begin with 'u', so this one is passed over.
    if (strMyName.empty()) strMyName = FormatString("x%" PRIu64, GetRandomUint64Below(1000000000));

    SendIrcLine(hSocket, FormatString("NICK %s\r", strMyName.c_str()));
    SendIrcLine(hSocket, FormatString("USER %s 8 * : %s\r", strMyName.c_str(), strMyName.c_str()));

    // 1 is the welcome reply 004, 2 is reply 433 for a nickname in use, and 0 means the connection
    // failed or the node is shutting down.
    const int nRet = ReceiveUntilMatch(hSocket, nTimeout, " 004 ", " 433 ");
    if (nRet != 1) {
        CloseSocket(hSocket);
        if (nRet == 2) {
            WriteDebugLog("IRC name already in use\n");
            return IrcSessionEnd::NAME_IN_USE;
        }
        return IrcSessionEnd::ERROR;
    }
    SleepUnlessShuttingDown(500);

    CNetAddr addrFromIRC;
    if (GetIPFromIRC(hSocket, strMyName, addrFromIRC, nTimeout)) {
        WriteDebugLog("GetIPFromIRC() returned %s\n", addrFromIRC.ToText().c_str());
        if (addrFromIRC.IsPubliclyRoutable()) {
            // Added before the nickname is built again, so that GetLocalPeerAddress can already
            // take the new address into account.
            AddLocal(addrFromIRC, LOCAL_SCORE_IRC);
            strMyName = EncodeIrcNick(GetLocalPeerAddress(&addrConnect));
            SendIrcLine(hSocket, FormatString("NICK %s\r", strMyName.c_str()));
        }
    }

    const std::string strChannel = GetChannelName();
    SendIrcLine(hSocket, "JOIN " + strChannel + "\r");
    // WHO lists the members already in the channel; later arrivals show up as JOIN lines.
    SendIrcLine(hSocket, "WHO " + strChannel + "\r");

    nStartTime = GetUnixTime();
    std::string strLine;
    while (!fShuttingDown && ReceiveIrcLine(hSocket, strLine, nTimeout)) {
        if (strLine.empty() || strLine.size() > MAX_CHANNEL_LINE_LENGTH || strLine[0] != ':') continue;
        const std::vector<std::string> vWords = Words(strLine);
        if (vWords.size() < 2) continue;

        std::string strName;
        // A WHO reply reads ":server 352 me #channel user host server nick ...", which puts the
        // nickname at index 7.
        if (vWords[1] == "352" && vWords.size() >= 8) {
            strName = vWords[7];
            WriteDebugLog("IRC got who\n");
        }
        // From ":nick!user@host JOIN ...", the leading colon and everything from '!' on are
        // dropped.
        if (vWords[1] == "JOIN" && vWords[0].size() > 1) {
            strName = vWords[0].substr(1);
            const size_t nBang = strName.find('!');
            if (nBang != std::string::npos) strName.resize(nBang);
            WriteDebugLog("IRC got join\n");
        }
        if (strName.size() > MAX_NAME_LENGTH) strName.resize(MAX_NAME_LENGTH);

        // DecodeIrcNick skips the first character without looking at it, so the 'u' has to be
        // checked here.
        if (!strName.empty() && strName[0] == 'u') {
            CPeerAddress addr;
            if (DecodeIrcNick(strName, addr)) {
                addr.nSeenTime = static_cast<uint32_t>(GetNetworkTime());
                if (NetState().addrManager.AddAddress(addr, addrConnect, IRC_TIME_PENALTY))
                    WriteDebugLog("IRC got new address: %s\n", addr.ToText().c_str());
            } else {
                WriteDebugLog("IRC decode failed\n");
            }
        }
    }
    CloseSocket(hSocket);
    return IrcSessionEnd::ENDED;
}

} // namespace

// Waits nSeconds steps of nWaitStepMillis each, so a smaller step shortens the whole wait. False
// means the node is shutting down and the caller should stop.
bool WaitBeforeReconnect(int nSeconds, int nWaitStepMillis)
{
    if (fShuttingDown) return false;
    WriteDebugLog("IRC waiting %d seconds to reconnect\n", nSeconds);
    for (int i = 0; i < nSeconds; i++) {
        if (fShuttingDown) return false;
        if (!SleepUnlessShuttingDown(nWaitStepMillis)) return false;
    }
    return true;
}

// The text is sent as given, so callers must supply the ending '\r' themselves.
bool SendIrcLine(SOCKET hSocket, const std::string& strLine)
{
    if (strLine.compare(0, 4, "PONG") != 0) WriteDebugLog("IRC SENDING: %s\n", strLine.c_str());
    size_t nDone = 0;
    while (nDone < strLine.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a broken
        // connection into an error return where SIGPIPE would end the process.
        const ssize_t n = send(hSocket, strLine.data() + nDone, strLine.size() - nDone, MSG_NOSIGNAL);
        if (n < 0) return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveIrcLine(SOCKET hSocket, std::string& strLine, int nTimeoutMillis)
{
    while (true) {
        if (!ReceiveLine(hSocket, strLine, nTimeoutMillis)) return false;
        // Checked after the read, which may have blocked for a long time; a line that arrived
        // during shutdown is dropped.
        if (fShuttingDown) return false;
        const std::vector<std::string> vWords = Words(strLine);
        if (!vWords.empty() && vWords[0] == "PING") {
            std::string strPong = strLine;
            // Turns "PING abc" into "PONG abc": the server expects its own text back.
            strPong[1] = 'O';
            strPong += '\r';
            SendIrcLine(hSocket, strPong);
            continue;
        }
        return true;
    }
}

// Returns the position, 1 to 4, of the first text found in a line, or 0 when reading fails. The
// time-out applies to each line, not to the whole wait, so a server that keeps sending other lines
// keeps this waiting.
int ReceiveUntilMatch(SOCKET hSocket, int nTimeoutMillis, const char* psz1, const char* psz2,
                      const char* psz3, const char* psz4)
{
    const char* vpsz[4] = {psz1, psz2, psz3, psz4};
    std::string strLine;
    while (true) {
        if (!ReceiveIrcLine(hSocket, strLine, nTimeoutMillis)) return 0;
        WriteDebugLog("IRC %s\n", strLine.c_str());
        for (int i = 0; i < 4; i++) {
            // Unused texts are null or empty and must be skipped, since find("") matches every
            // line.
            if (vpsz[i] && vpsz[i][0] != '\0' && strLine.find(vpsz[i]) != std::string::npos) return i + 1;
        }
    }
}

bool ReceiveReplyCode(SOCKET hSocket, const std::string& strCode, std::string& strLine, int nTimeoutMillis)
{
    strLine.clear();
    while (true) {
        if (!ReceiveIrcLine(hSocket, strLine, nTimeoutMillis)) return false;
        const std::vector<std::string> vWords = Words(strLine);
        if (vWords.size() < 2) continue;
        if (vWords[1] == strCode) {
            WriteDebugLog("IRC %s\n", strLine.c_str());
            return true;
        }
    }
}

// Asks the server which host it sees this connection coming from. Fails when the server shows a
// host name, as only a numeric address is accepted.
bool GetIPFromIRC(SOCKET hSocket, const std::string& strMyName, CNetAddr& ipRet, int nTimeoutMillis)
{
    SendIrcLine(hSocket, FormatString("USERHOST %s\r", strMyName.c_str()));

    std::string strLine;
    if (!ReceiveReplyCode(hSocket, "302", strLine, nTimeoutMillis)) return false;
    // The reply reads ":server 302 me :nick=+user@host", so the word at index 3 holds the host
    // after its last '@'.
    const std::vector<std::string> vWords = Words(strLine);
    if (vWords.size() < 4) return false;
    const std::string& strUserHost = vWords[3];
    const size_t nAt = strUserHost.rfind('@');
    if (nAt == std::string::npos) return false;
    const std::string strHost = strUserHost.substr(nAt + 1);

    WriteDebugLog("GetIPFromIRC() got userhost %s\n", strHost.c_str());
    // The server's text chooses nothing this node resolves: an address text or nothing.
    CNetAddr addr(strHost, false);
    if (!addr.IsValidAddress()) return false;
    ipRet = addr;
    return true;
}

// Packs 4 address bytes, 2 port bytes with the high one first, and 4 check bytes, then writes them
// in base 58 after a 'u'. Port 33112 is 0x8158 and gives the bytes 0x81 and 0x58. The result is
// empty for an address that is not IPv4, which callers must handle.
std::string EncodeIrcNick(const CService& addr)
{
    struct in_addr ipv4;
    if (!addr.GetIPv4Address(&ipv4)) return "";
    std::vector<unsigned char> vch(10);
    std::memcpy(vch.data(), &ipv4.s_addr, 4);
    vch[4] = static_cast<unsigned char>(addr.GetPortNumber() >> 8);
    vch[5] = static_cast<unsigned char>(addr.GetPortNumber() & 0xff);
    FirstFourCheckBytes(vch.data(), vch.data() + 6, vch.data() + 6);
    return "u" + EncodeBase58(vch);
}

bool DecodeIrcNick(const std::string& strNick, CService& addrRet)
{
    if (strNick.empty()) return false;
    std::vector<unsigned char> vch;
    // Six bytes of address and port and four check bytes never take more than 14 digits.
    if (!DecodeBase58(strNick.substr(1), vch, 14)) return false;
    // Keeps the pointers below from going before the start of the buffer.
    if (vch.size() < 4) return false;
    unsigned char pchCheck[4];
    FirstFourCheckBytes(vch.data(), vch.data() + vch.size() - 4, pchCheck);
    if (std::memcmp(pchCheck, vch.data() + vch.size() - 4, 4) != 0) return false;
    vch.resize(vch.size() - 4);
    // The check bytes match for a payload of any length, so the size is tested separately: 10
    // decoded bytes less 4 check bytes leave 6.
    if (vch.size() != 6) return false;

    struct in_addr ipv4;
    std::memcpy(&ipv4.s_addr, vch.data(), 4);
    addrRet = CService(ipv4, static_cast<uint16_t>((vch[4] << 8) | vch[5]));
    return true;
}

// Returns at once when IRC is off, when fConnectGiven is set or when listening is disabled.
// Otherwise it reconnects until shutdown.
void RunIrcSeed(const CIrcSeedOptions& options)
{
    if (NetOptions().fConnectGiven || NetState().fListenDisabled) return;
    if (!NetOptions().fIrc) return;

    WriteDebugLog("ThreadIRCSeed started\n");
    int errorWaitSeconds = 10;
    int retryWaitSeconds = 10;

    while (!fShuttingDown) {
        CService addrConnect;
        // The fixed address serves when the name does not resolve; both are tried again before
        // each connection.
        LookupServiceNumeric(options.server.strAddress.c_str(), addrConnect, options.server.nPort);
        CService addrByName;
        if (LookupService(options.server.strHostName.c_str(), addrByName, options.server.nPort, true) &&
            addrByName.IsValidAddress())
            addrConnect = addrByName;

        int64_t nStartTime = 0;
        const IrcSessionEnd end = RunIrcSession(options, addrConnect, nStartTime);
        if (end == IrcSessionEnd::NAME_IN_USE) {
            // A taken nickname costs a short fixed wait and leaves the growing waits alone. The
            // result can be ignored because the loop condition tests for shutdown.
            WaitBeforeReconnect(10, options.nWaitStepMillis);
            continue;
        }
        if (end == IrcSessionEnd::ERROR) {
            // Grows by a tenth plus 60 seconds with each failure: 10, then 71, 138, 211.
            errorWaitSeconds = errorWaitSeconds * 11 / 10 + 60;
            if (!WaitBeforeReconnect(errorWaitSeconds, options.nWaitStepMillis)) return;
            continue;
        }
        // A session of more than 20 minutes shows a working server, so both waits shrink to a
        // third before the next step: 71 becomes 23, and the wait is then 25 + 60 = 85 seconds.
        if (GetUnixTime() - nStartTime > 20 * 60) {
            errorWaitSeconds /= 3;
            retryWaitSeconds /= 3;
        }
        retryWaitSeconds = retryWaitSeconds * 11 / 10 + 60;
        if (!WaitBeforeReconnect(retryWaitSeconds, options.nWaitStepMillis)) return;
    }
}

void ThreadIRCSeed(void*)
{
    SetThreadName("talvern-ircseed");
    try {
        RunIrcSeed(CIrcSeedOptions());
    } catch (const std::exception& e) {
        // Neither handler rethrows, unlike the DNS seed thread, so the exit line below is logged
        // after a failure too.
        ReportException(&e, "ThreadIRCSeed()");
    } catch (...) {
        ReportException(nullptr, "ThreadIRCSeed()");
    }
    WriteDebugLog("ThreadIRCSeed exited\n");
}
