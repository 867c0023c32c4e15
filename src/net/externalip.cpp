/*
 * Finds this node's public address by asking HTTP echo services in turn and registers it as a
 * local address. GetMyExternalIP picks the endpoints, and QueryEchoService handles one connection
 * from request to parsed address, reading line by line. A service that cannot be reached, or whose
 * answer is no routable address, just makes the search go on to the next one.
 */
#include "net/externalip.h"

#include "net/connect.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/receiveline.h"
#include "util/log.h"
#include "util/threadname.h"

#include <sys/socket.h>

std::string FormatEchoRequest(const CEchoServiceSetting& service)
{
    return "GET " + service.strPath + " HTTP/1.1\r\n" + "Host: " + service.strHostName + "\r\n" +
           "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)\r\n" + "Connection: close\r\n" +
           "\r\n";
}

bool QueryEchoService(const CService& addrConnect, const std::string& strRequest,
                      const std::string& strKeyword, CNetAddr& ipRet, int nLineTimeoutMillis)
{
    SOCKET hSocket;
    if (!ConnectSocket(addrConnect, hSocket))
        return LogError("GetMyExternalIP() : connection to %s failed", addrConnect.ToText().c_str());

    send(hSocket, strRequest.data(), strRequest.size(), MSG_NOSIGNAL);

    std::string strLine;
    // Skips the status line and the headers; the first empty line ends them.
    while (true) {
        if (!ReceiveLine(hSocket, strLine, nLineTimeoutMillis)) {
            CloseSocket(hSocket);
            return LogError("GetMyExternalIP() : connection closed");
        }
        if (strLine.empty()) break;
    }

    while (true) {
        // The request asks for "Connection: close", so a body without the keyword ends in a failed
        // read here and the service counts as having no answer.
        if (!ReceiveLine(hSocket, strLine, nLineTimeoutMillis)) {
            CloseSocket(hSocket);
            return false;
        }
        // Without a keyword the first body line is taken as it stands.
        if (strKeyword.empty()) break;
        const size_t nPos = strLine.find(strKeyword);
        if (nPos != std::string::npos) {
            strLine = strLine.substr(nPos + strKeyword.size());
            break;
        }
    }
    CloseSocket(hSocket);

    // With the keyword "IP:", the line "<b>IP: a.b.c.d </b>" has become " a.b.c.d </b>"; the cut
    // at '<' leaves " a.b.c.d " and the trimming "a.b.c.d". A line of white space only becomes
    // empty.
    const size_t nTag = strLine.find('<');
    if (nTag != std::string::npos) strLine.resize(nTag);
    const size_t nFirst = strLine.find_first_not_of(" \t\n\r");
    strLine.erase(0, nFirst == std::string::npos ? strLine.size() : nFirst);
    const size_t nLast = strLine.find_last_not_of(" \t\n\r\f\v");
    strLine.resize(nLast == std::string::npos ? 0 : nLast + 1);

    // The answer is outside input: it is read as an address text, never handed to the resolver.
    CService addr;
    // Port 0 is only a filler, as just the address part goes into ipRet.
    LookupServiceNumeric(strLine.c_str(), addr, 0);
    WriteDebugLog("GetMyExternalIP() received [%s] %s\n", strLine.c_str(), addr.ToText().c_str());
    if (!addr.IsValidAddress() || !addr.IsPubliclyRoutable()) return false;

    ipRet.SetAddress(addr);
    return true;
}

bool GetMyExternalIP(CNetAddr& ipRet, const std::vector<CEchoServiceSetting>& vServices,
                     int nLineTimeoutMillis)
{
    // The pass over fixed addresses comes first, so names are looked up only when none of those
    // gave an answer.
    for (int nPass = 0; nPass < 2; nPass++) {
        for (const CEchoServiceSetting& service : vServices) {
            CService addrConnect;
            // Set in both passes: in the second it is the fallback for a name that does not
            // resolve.
            LookupServiceNumeric(service.strAddress.c_str(), addrConnect, service.nPort);
            if (nPass == 1) {
                CService addrByName;
                if (LookupService(service.strHostName.c_str(), addrByName, service.nPort, true) &&
                    addrByName.IsValidAddress())
                    addrConnect = addrByName;
            }
            if (QueryEchoService(addrConnect, FormatEchoRequest(service), service.strKeyword, ipRet,
                                 nLineTimeoutMillis))
                return true;
        }
    }
    return false;
}

bool GetMyExternalIP(CNetAddr& ipRet)
{
    return GetMyExternalIP(ipRet, GetEchoServiceSettings(), DEFAULT_LINE_TIMEOUT_MILLIS);
}

void RunExternalIPDiscovery(const std::vector<CEchoServiceSetting>& vServices, int nLineTimeoutMillis)
{
    CNetAddr addrLocalHost;
    if (GetMyExternalIP(addrLocalHost, vServices, nLineTimeoutMillis)) {
        WriteDebugLog("GetMyExternalIP() returned %s\n", addrLocalHost.ToText().c_str());
        AddLocal(addrLocalHost, LOCAL_SCORE_HTTP);
    }
}

void ThreadExternalIP(void*)
{
    SetThreadName("talvern-ext-ip");
    RunExternalIPDiscovery(GetEchoServiceSettings(), DEFAULT_LINE_TIMEOUT_MILLIS);
}
