#include "rpc/http.h"

#include "crypto/hash.h"
#include "rpc/messages.h"
#include "util/lockedmemory.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <limits>
#include <string_view>
#include <vector>

namespace {

const char* ReasonPhrase(int nStatus)
{
    switch (nStatus) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    }
    return "";
}

const char pszUnauthorizedPage[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
    "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<TITLE>Error</TITLE>\r\n"
    "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-1'>\r\n"
    "</HEAD>\r\n"
    "<BODY><H1>401 Unauthorized.</H1></BODY>\r\n"
    "</HTML>\r\n";
static_assert(sizeof(pszUnauthorizedPage) - 1 == 296, "the login page is 296 bytes");

bool IsHttpSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trim(const std::string& str)
{
    size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && IsHttpSpace(str[nBegin]))
        nBegin++;
    while (nEnd > nBegin && IsHttpSpace(str[nEnd - 1]))
        nEnd--;
    return str.substr(nBegin, nEnd - nBegin);
}

// The decimal number at the start of the text (after white space and one sign), saturated at the
// int64 bounds; 0 when it starts with no number.
int64_t LeadingInt64(std::string_view str)
{
    size_t i = 0;
    while (i < str.size() && IsHttpSpace(str[i]))
        i++;
    bool fNegative = false;
    if (i < str.size() && (str[i] == '+' || str[i] == '-')) fNegative = str[i++] == '-';
    int64_t n = 0;
    const int64_t nLimit = std::numeric_limits<int64_t>::max();
    for (; i < str.size() && str[i] >= '0' && str[i] <= '9'; i++) {
        int nDigit = str[i] - '0';
        if (n > (nLimit - nDigit) / 10) {
            n = nLimit;
            break;
        }
        n = n * 10 + nDigit;
    }
    return fNegative ? -n : n;
}

// Overwrites all of the text's memory, the room past its end included: a value that replaced a
// longer one left that one's tail there.
void WipeWholeText(std::string& str)
{
    str.resize(str.capacity());
    WipeMemory(str.data(), str.size());
}

// The bytes of the lines read into it, wiped when it goes: a login line passes through.
struct CLineBuffer
{
    CLineBuffer() = default;
    CLineBuffer(const CLineBuffer&) = delete;
    CLineBuffer& operator=(const CLineBuffer&) = delete;
    ~CLineBuffer() { WipeMemory(data, nUsed); }

    char data[MAX_HTTP_LINE_SIZE + 1];
    size_t nUsed = 0; // the most bytes a line has taken
};

// One line up to a line feed (dropped), as a view into the buffer until its next line; a carriage
// return before the feed stays. False when the stream ended before anything was read, or the line
// grew past the bound (the stream is then failed); a line the stream's end cuts short is returned
// with the stream failed. getline takes the bytes from the stream's buffer a run at a time.
bool ReadLine(std::istream& stream, CLineBuffer& buffer, std::string_view& line)
{
    line = std::string_view();
    if (!stream.good() || stream.rdbuf() == nullptr) {
        stream.setstate(std::ios::failbit);
        return false;
    }
    stream.getline(buffer.data, sizeof(buffer.data), '\n');
    const size_t nTaken = static_cast<size_t>(stream.gcount());
    buffer.nUsed = std::max(buffer.nUsed, std::min(nTaken, sizeof(buffer.data)));
    if (stream.eof()) {
        stream.setstate(std::ios::failbit);
        line = std::string_view(buffer.data, nTaken);
        return nTaken > 0;
    }
    if (stream.fail()) return false;
    line = std::string_view(buffer.data, nTaken - 1); // without the line feed
    return true;
}

} // namespace

namespace {

// The HTTP date of the second t, with the English names.
std::string HttpDateOf(time_t t)
{
    static const char* const pszDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const pszMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tmNow;
    gmtime_r(&t, &tmNow);
    return FormatString("%s, %02d %s %04d %02d:%02d:%02d +0000", pszDays[tmNow.tm_wday], tmNow.tm_mday,
                        pszMonths[tmNow.tm_mon], tmNow.tm_year + 1900, tmNow.tm_hour, tmNow.tm_min,
                        tmNow.tm_sec);
}

// The HTTP date now. Each thread keeps the text of the last second it asked for: a busy connection
// asks many times a second.
const std::string& CachedHttpDateNow()
{
    thread_local time_t timeCached = -1;
    thread_local std::string strCached;
    const time_t now = time(nullptr);
    if (now != timeCached) {
        strCached = HttpDateOf(now);
        timeCached = now;
    }
    return strCached;
}

// The Server header's value, the same for the whole run.
const std::string& ServerToken()
{
    static const std::string strToken = "solvenar-json-rpc/" + GetBuildVersionString();
    return strToken;
}

void AppendDecimal(std::string& str, uint64_t n)
{
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof(buf), n);
    str.append(buf, result.ptr);
}

} // namespace

std::string HttpDateNow()
{
    return CachedHttpDateNow();
}

std::string BuildHttpReply(int nStatus, const std::string& strBody, bool fKeepAlive)
{
    const std::string& strDate = CachedHttpDateNow();
    std::string str;
    if (nStatus == 401) {
        str.reserve(256 + sizeof(pszUnauthorizedPage));
        str += "HTTP/1.0 401 Authorization Required\r\nDate: ";
        str += strDate;
        str += "\r\nServer: ";
        str += ServerToken();
        str += "\r\nWWW-Authenticate: Basic realm=\"jsonrpc\"\r\n"
               "Content-Type: text/html\r\n"
               "Content-Length: 296\r\n"
               "\r\n";
        str += pszUnauthorizedPage;
        return str;
    }
    const char* pszReason = ReasonPhrase(nStatus);
    str.reserve(192 + strBody.size());
    str += "HTTP/1.1 ";
    if (nStatus < 0) {
        str += '-';
        AppendDecimal(str, -static_cast<uint64_t>(static_cast<int64_t>(nStatus)));
    } else {
        AppendDecimal(str, static_cast<uint64_t>(nStatus));
    }
    str += ' ';
    str += pszReason;
    str += "\r\nDate: ";
    str += strDate;
    str += fKeepAlive ? "\r\nConnection: keep-alive\r\nContent-Length: " : "\r\nConnection: close\r\nContent-Length: ";
    AppendDecimal(str, strBody.size());
    str += "\r\nContent-Type: application/json\r\nServer: ";
    str += ServerToken();
    str += "\r\n\r\n";
    str += strBody;
    return str;
}

CHttpHeaders::CHttpHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers)
{
    for (const auto& [strName, strValue] : headers)
        (*this)[strName] = strValue;
}

CHttpHeaders& CHttpHeaders::operator=(CHttpHeaders&& other)
{
    clear();
    vHeaders = std::move(other.vHeaders);
    return *this;
}

const std::string* CHttpHeaders::Find(std::string_view strName) const
{
    for (const auto& [strHave, strValue] : vHeaders)
        if (strHave == strName) return &strValue;
    return nullptr;
}

std::string& CHttpHeaders::operator[](std::string_view strName)
{
    for (auto& [strHave, strValue] : vHeaders)
        if (strHave == strName) return strValue;
    return vHeaders.emplace_back(std::string(strName), std::string()).second;
}

void CHttpHeaders::clear()
{
    for (auto& header : vHeaders)
        WipeWholeText(header.second);
    vHeaders.clear();
}

int ReadHttpStatusLine(std::istream& stream, int& nProtoOut)
{
    CLineBuffer buffer;
    std::string_view line;
    ReadLine(stream, buffer, line);
    // The words are the parts between single spaces: two words or more when there is a space.
    const size_t nFirstSpace = line.find(' ');
    if (nFirstSpace == std::string_view::npos) return 500;
    const size_t nSecondEnd = std::min(line.find(' ', nFirstSpace + 1), line.size());
    nProtoOut = 0;
    size_t nPos = line.find("HTTP/1.");
    if (nPos != std::string_view::npos) {
        int64_t nProto = LeadingInt64(line.substr(nPos + 7));
        nProtoOut = static_cast<int>(std::clamp<int64_t>(nProto, 0, 1000));
    }
    return static_cast<int>(std::clamp<int64_t>(LeadingInt64(line.substr(nFirstSpace + 1, nSecondEnd - nFirstSpace - 1)),
                                                std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

int64_t ReadHttpHeaders(std::istream& stream, CHttpHeaders& mapHeadersOut)
{
    int64_t nLength = 0;
    CLineBuffer buffer;
    std::string_view line;
    std::string strName;
    for (size_t nLines = 0;; nLines++) {
        if (!ReadLine(stream, buffer, line) && stream.fail() && !stream.eof()) {
            mapHeadersOut.clear();
            return 0;
        }
        if (line.empty() || line == "\r") break;
        if (nLines >= MAX_HTTP_HEADER_LINES) {
            stream.setstate(std::ios::failbit);
            mapHeadersOut.clear();
            return 0;
        }
        size_t nColon = line.find(':');
        if (nColon == std::string_view::npos) continue;
        // Trimmed in place: no copies of the line's parts.
        size_t nNameBegin = 0, nNameEnd = nColon;
        while (nNameBegin < nNameEnd && IsHttpSpace(line[nNameBegin]))
            nNameBegin++;
        while (nNameEnd > nNameBegin && IsHttpSpace(line[nNameEnd - 1]))
            nNameEnd--;
        size_t nValueBegin = nColon + 1, nValueEnd = line.size();
        while (nValueBegin < nValueEnd && IsHttpSpace(line[nValueBegin]))
            nValueBegin++;
        while (nValueEnd > nValueBegin && IsHttpSpace(line[nValueEnd - 1]))
            nValueEnd--;
        strName.assign(line.data() + nNameBegin, nNameEnd - nNameBegin);
        // ASCII letters only, as the names are: the same in every locale, and without a call a byte.
        for (char& c : strName)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        std::string& strValue = mapHeadersOut[strName];
        // A repeated name's earlier value goes without a trace.
        WipeWholeText(strValue);
        strValue.assign(line.data() + nValueBegin, nValueEnd - nValueBegin);
        if (strName == "content-length") nLength = LeadingInt64(strValue);
    }
    return nLength;
}

HttpBodyResult ReadHttpBody(std::istream& stream, int64_t nLength, int nProto, CHttpHeaders& mapHeaders,
                            std::string& strBodyOut)
{
    strBodyOut.clear();
    if (nLength < 0 || nLength > MAX_HTTP_BODY_SIZE) return HttpBodyResult::OutOfBounds;
    // The body grows with what arrives: an announced length costs nothing until its bytes come.
    const size_t nWanted = static_cast<size_t>(nLength);
    std::streambuf* psb = stream.rdbuf();
    bool fCut = nWanted > 0 && (!stream.good() || psb == nullptr);
    while (!fCut && strBodyOut.size() < nWanted) {
        const size_t nHave = strBodyOut.size();
        const size_t nChunk = std::min(nWanted - nHave, HTTP_BODY_READ_CHUNK);
        strBodyOut.resize(nHave + nChunk);
        const std::streamsize nRead = psb->sgetn(&strBodyOut[nHave], static_cast<std::streamsize>(nChunk));
        strBodyOut.resize(nHave + static_cast<size_t>(std::max<std::streamsize>(nRead, 0)));
        if (static_cast<size_t>(std::max<std::streamsize>(nRead, 0)) < nChunk) fCut = true;
    }
    if (fCut) stream.setstate(std::ios::eofbit | std::ios::failbit);
    std::string& strConnection = mapHeaders["connection"];
    if (strConnection != "close" && strConnection != "keep-alive")
        strConnection = nProto >= 1 ? "keep-alive" : "close";
    return fCut ? HttpBodyResult::CutShort : HttpBodyResult::Complete;
}

int ReadHttpMessage(std::istream& stream, CHttpHeaders& mapHeadersOut, std::string& strBodyOut)
{
    mapHeadersOut.clear();
    strBodyOut.clear();
    int nProto = 0;
    int nStatus = ReadHttpStatusLine(stream, nProto);
    int64_t nLength = ReadHttpHeaders(stream, mapHeadersOut);
    HttpBodyResult result = ReadHttpBody(stream, nLength, nProto, mapHeadersOut, strBodyOut);
    if (result == HttpBodyResult::OutOfBounds) return 500;
    // Bytes that never came read as zero bytes: the body has the announced length.
    if (result == HttpBodyResult::CutShort) strBodyOut.resize(static_cast<size_t>(nLength), '\0');
    return nStatus;
}

uint256 HttpAuthorizationDigest(const std::string& strUserPass)
{
    return DoubleSha256Bytes(reinterpret_cast<const unsigned char*>(strUserPass.data()), strUserPass.size());
}

bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const uint256& hashAuthExpected)
{
    const std::string* pstrAuth = mapHeaders.Find("authorization");
    if (!pstrAuth) return false;
    const std::string& strAuth = *pstrAuth;
    if (strAuth.compare(0, 6, "Basic ") != 0 || strAuth.size() < 6) return false;
    std::string strUserPass = Base64ToBytes(Trim(strAuth.substr(6)));
    // Digests of both texts have one size whatever the texts' lengths, so the comparison takes the
    // same time for every wrong guess.
    const uint256 hashGiven = HttpAuthorizationDigest(strUserPass);
    WipeMemory(strUserPass.data(), strUserPass.size());
    return CRYPTO_memcmp(hashGiven.begin(), hashAuthExpected.begin(), uint256::BYTES) == 0;
}

bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const uint256& hashAuthExpected,
                            std::string& strPassed)
{
    const std::string* pstrAuth = mapHeaders.Find("authorization");
    if (!pstrAuth) return false;
    const std::string& strAuth = *pstrAuth;
    // Compared in constant time too; only a client that has sent the right value on this
    // connection could learn anything from the comparison's length.
    if (!strPassed.empty() && strAuth.size() == strPassed.size() &&
        CRYPTO_memcmp(strAuth.data(), strPassed.data(), strAuth.size()) == 0)
        return true;
    if (!CheckHttpAuthorization(mapHeaders, hashAuthExpected)) return false;
    WipeMemory(strPassed.data(), strPassed.size());
    strPassed = strAuth;
    return true;
}

bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const std::string& strAuthExpected)
{
    return CheckHttpAuthorization(mapHeaders, HttpAuthorizationDigest(strAuthExpected));
}

int HttpStatusOfRPCError(int nCode)
{
    if (nCode == RPC_INVALID_REQUEST) return 400;
    if (nCode == RPC_METHOD_NOT_FOUND) return 404;
    return 500;
}

void SendRPCErrorReply(std::ostream& stream, const CJsonValue& error, const CJsonValue& id)
{
    int nCode = error["code"].GetInt();
    std::string strBody = FormatRPCReply(CJsonValue(), error, id);
    stream << BuildHttpReply(HttpStatusOfRPCError(nCode), strBody, false) << std::flush;
}

std::string BuildHttpPost(const std::string& strBody,
                          const std::map<std::string, std::string>& mapExtraHeaders)
{
    std::string str = "POST / HTTP/1.1\r\n"
                      "User-Agent: solvenar-json-rpc/" +
                      GetBuildVersionString() +
                      "\r\n"
                      "Host: 127.0.0.1\r\n"
                      "Content-Type: application/json\r\n"
                      "Content-Length: " +
                      std::to_string(strBody.size()) +
                      "\r\n"
                      "Connection: close\r\n"
                      "Accept: application/json\r\n";
    for (const auto& item : mapExtraHeaders)
        str += item.first + ": " + item.second + "\r\n";
    return str + "\r\n" + strBody;
}
