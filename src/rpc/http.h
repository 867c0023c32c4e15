#ifndef SOLVENAR_RPC_HTTP_H
#define SOLVENAR_RPC_HTTP_H

// The small part of HTTP/1.x that the RPC server and client speak: one message at a time, bodies
// framed by their length alone, Basic authorization.

#include "rpc/jsonvalue.h"
#include "util/uint256.h"

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// Largest body a message may announce (32 MiB).
inline constexpr int64_t MAX_HTTP_BODY_SIZE = 33554432;
// Bounds on what is read before the body: a longer line or more header lines make the whole head
// unreadable (no headers, failed stream).
inline constexpr size_t MAX_HTTP_LINE_SIZE = 8192;
inline constexpr size_t MAX_HTTP_HEADER_LINES = 100;

// The headers of one message: names trimmed and in lower case; values trimmed, case kept; a
// repeated name keeps its last value. A message has a few of them, so they are kept in the order
// first seen and found by a scan; their values, a login among them, are wiped when they go.
class CHttpHeaders
{
public:
    CHttpHeaders() = default;
    CHttpHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers);
    CHttpHeaders(CHttpHeaders&&) = default;
    CHttpHeaders& operator=(CHttpHeaders&& other);
    CHttpHeaders(const CHttpHeaders&) = delete;
    CHttpHeaders& operator=(const CHttpHeaders&) = delete;
    ~CHttpHeaders() { clear(); }

    // The value of the name, or nullptr without one.
    const std::string* Find(std::string_view strName) const;
    // The value of the name, added empty when there is none.
    std::string& operator[](std::string_view strName);
    size_t count(std::string_view strName) const { return Find(strName) ? 1 : 0; }
    size_t size() const { return vHeaders.size(); }
    void clear();

private:
    boost::container::small_vector<std::pair<std::string, std::string>, 4> vHeaders;
};

// The current time as an HTTP date ("Sat, 04 Jan 2014 09:05:07 +0000"), English names always.
std::string HttpDateNow();

// The whole reply: status line, Date, Connection, Content-Length, Content-Type, Server, body. For
// 401 the fixed login page instead, whatever the body and keep-alive asked for.
std::string BuildHttpReply(int nStatus, const std::string& strBody, bool fKeepAlive);

// Reads one line and returns the number at the start of its second word (the status of a reply,
// 0 for a request line), or 500 when the line has fewer than two words. nProtoOut gets the minor
// version after "HTTP/1." (0 when absent); it is left as it was for a line of fewer than two words.
int ReadHttpStatusLine(std::istream& stream, int& nProtoOut);

// Reads header lines up to an empty one (or the end of the stream) into the map and returns the
// length announced by the last "content-length" (0 without one). A line or a count of lines past
// the bounds above empties the map, fails the stream and gives 0.
int64_t ReadHttpHeaders(std::istream& stream, CHttpHeaders& mapHeadersOut);

// Bytes of a body asked of the stream at a time; the body never holds more room than it has
// bytes and one such step.
inline constexpr size_t HTTP_BODY_READ_CHUNK = 65536;

enum class HttpBodyResult {
    Complete,    // all nLength bytes were read
    CutShort,    // the stream ended first: the body holds what arrived, the stream is failed
    OutOfBounds, // nLength outside 0 .. MAX_HTTP_BODY_SIZE: nothing read, headers as they were
};

// Reads nLength body bytes as they arrive and settles the connection header: unless it is exactly
// "close" or "keep-alive", it becomes "keep-alive" for HTTP/1.1 and up and "close" otherwise.
HttpBodyResult ReadHttpBody(std::istream& stream, int64_t nLength, int nProto, CHttpHeaders& mapHeaders,
                            std::string& strBodyOut);

// The status line, the headers and the body in one go; 500 when the length is out of bounds. Bytes
// of a body cut short read as zero bytes, so that the body has the announced length.
int ReadHttpMessage(std::istream& stream, CHttpHeaders& mapHeadersOut, std::string& strBodyOut);

// Whether the "authorization" header is "Basic " and the Base64 form of strAuthExpected
// (user:password). The texts are compared in constant time through fixed-size digests.
bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const std::string& strAuthExpected);
// The same against the digest of the expected text (HttpAuthorizationDigest), which a server
// works out once rather than on every request.
bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const uint256& hashAuthExpected);
// The same for the requests of one connection: strPassed is the header's value on the last of
// them that passed (empty before any did). That value passes again without being decoded and
// hashed once more; any other is checked in full and, when it passes, takes its place. The caller
// wipes strPassed when the connection ends.
bool CheckHttpAuthorization(const CHttpHeaders& mapHeaders, const uint256& hashAuthExpected,
                            std::string& strPassed);
uint256 HttpAuthorizationDigest(const std::string& strUserPass);

// The HTTP status of an error reply: 400 for -32600, 404 for -32601, 500 for every other code.
int HttpStatusOfRPCError(int nCode);

// Writes the error reply (status by the error's code, "Connection: close") and flushes.
void SendRPCErrorReply(std::ostream& stream, const CJsonValue& error, const CJsonValue& id);

// The client's request: POST / with its fixed headers, then the extra ones in name order, then the
// body.
std::string BuildHttpPost(const std::string& strBody,
                          const std::map<std::string, std::string>& mapExtraHeaders);

#endif // SOLVENAR_RPC_HTTP_H
