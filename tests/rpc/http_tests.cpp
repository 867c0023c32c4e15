/*
 * Checks the HTTP layer under JSON-RPC: building replies and posts, reading messages from a
 * stream, and comparing the Authorization header with the expected login. Reading runs in a fixed
 * order, status line, headers, body, because each step consumes its part of the same stream;
 * ReadHttpMessage does it in one call and the bounds tests take the steps singly. Replies are
 * compared as whole texts or by their status lines, with the changing date masked where the whole
 * text counts.
 */
#include "rpc/http.h"

#include "rpc/messages.h"
#include "util/strencodings.h"
#include "util/version.h"

#include "rpc/jsonprint.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The reply with its Date value replaced by "DATE", after checking its form.
std::string WithoutDate(const std::string& strReply)
{
    // The time zone must be +0000, and the day of the month has two digits.
    static const std::regex reDate(
        "Date: [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} \\+0000\r\n");
    std::smatch match;
    // If no date of this form is found, the replacement below changes nothing, so the caller's
    // comparison fails as well.
    EXPECT_TRUE(std::regex_search(strReply, match, reDate)) << strReply;
    return std::regex_replace(strReply, reDate, "Date: DATE\r\n");
}

struct CReadResult
{
    // 0 for a request, the status code for a reply, and 500 for a message that cannot be read.
    int nStatus;
    CHttpHeaders mapHeaders;
    std::string strBody;
};

// Any bytes after the body are lost with the local stream; tests that look at the rest of the
// stream keep their own.
CReadResult Read(const std::string& strMessage)
{
    std::istringstream stream(strMessage);
    CReadResult result;
    result.nStatus = ReadHttpMessage(stream, result.mapHeaders, result.strBody);
    return result;
}

} // namespace

TEST(HttpTest, ReplyFormat)
{
    EXPECT_EQ(WithoutDate(BuildHttpReply(200, "{}\n", true)),
              "HTTP/1.1 200 OK\r\nDate: DATE\r\nConnection: keep-alive\r\nContent-Length: 3\r\n"
              "Content-Type: application/json\r\nServer: solvenar-json-rpc/" +
                  GetBuildVersionString() + "\r\n\r\n{}\n");
    // 418 has no reason text here, so its line ends with the space after the number.
    struct Case
    {
        int nStatus;
        const char* pszStatusLine;
    } cases[] = {
        {400, "HTTP/1.1 400 Bad Request\r\n"},
        {403, "HTTP/1.1 403 Forbidden\r\n"},
        {404, "HTTP/1.1 404 Not Found\r\n"},
        {500, "HTTP/1.1 500 Internal Server Error\r\n"},
        {418, "HTTP/1.1 418 \r\n"},
    };
    for (const Case& c : cases) {
        std::string strReply = BuildHttpReply(c.nStatus, "", false);
        EXPECT_EQ(strReply.substr(0, strReply.find("\r\n") + 2), c.pszStatusLine);
        // One search for the joined lines checks their order too, and that an empty body still
        // announces its length.
        EXPECT_NE(strReply.find("\r\nConnection: close\r\nContent-Length: 0\r\n"), std::string::npos);
    }
}

TEST(HttpTest, TheLoginPageIsFixed)
{
    const std::vector<std::string> vLines = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"",
        "\"http://www.w3.org/TR/1999/REC-html401-19991224/loose.dtd\">",
        "<HTML>",
        "<HEAD>",
        "<TITLE>Error</TITLE>",
        "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-1'>",
        "</HEAD>",
        "<BODY><H1>401 Unauthorized.</H1></BODY>",
        "</HTML>",
    };
    // The sizes add up to 278; nine line ends of two bytes each bring the page to the 296 bytes
    // that Content-Length states below.
    const std::vector<size_t> vSizes = {62, 59, 6, 6, 20, 72, 7, 39, 7};
    std::string strPage;
    for (size_t i = 0; i < vLines.size(); i++) {
        EXPECT_EQ(vLines[i].size(), vSizes[i]) << vLines[i];
        strPage += vLines[i] + "\r\n";
    }
    ASSERT_EQ(strPage.size(), 296u);
    // Unlike the other replies this one is HTTP/1.0 and has no Connection header, whatever the
    // keep-alive argument says.
    const std::string strHead =
        "HTTP/1.0 401 Authorization Required\r\nDate: DATE\r\nServer: solvenar-json-rpc/" +
        GetBuildVersionString() +
        "\r\nWWW-Authenticate: Basic realm=\"jsonrpc\"\r\nContent-Type: text/html\r\n"
        "Content-Length: 296\r\n\r\n";
    // Body and keep-alive are not used.
    EXPECT_EQ(WithoutDate(BuildHttpReply(401, "ignored", true)), strHead + strPage);
    EXPECT_EQ(WithoutDate(BuildHttpReply(401, "", false)), strHead + strPage);
}

TEST(HttpTest, HttpDateUsesEnglishNames)
{
    // Names are checked against the English lists because a date formatted through the process
    // locale could carry names of another language.
    std::string strDate = HttpDateNow();
    EXPECT_TRUE(
        std::regex_match(strDate, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{2} "
                                             "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                                             "\\d{2}:\\d{2}:\\d{2} \\+0000")))
        << strDate;
}

TEST(HttpTest, ReadsHeadersAndSettlesTheConnection)
{
    struct Case
    {
        const char* pszMessage;
        // The value left in the header map after reading. Version 1.1 defaults to keep-alive and
        // 1.0 to close. A sent value counts only in its exact lower-case spelling, so "Close" on
        // 1.1 becomes keep-alive. The last row shows that a bare newline also ends a line.
        const char* pszConnection;
    } cases[] = {
        {"POST / HTTP/1.1\r\n\r\n", "keep-alive"},
        {"POST / HTTP/1.0\r\n\r\n", "close"},
        {"POST / HTTP/1.1\r\nConnection: Close\r\n\r\n", "keep-alive"},
        {"POST / HTTP/1.1\r\nConnection: close\r\n\r\n", "close"},
        {"POST / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "keep-alive"},
        {"GET /any/path HTTP/1.0\n\n", "close"},
    };
    for (const Case& c : cases) {
        CReadResult r = Read(c.pszMessage);
        EXPECT_EQ(r.nStatus, 0) << c.pszMessage;
        EXPECT_EQ(r.mapHeaders["connection"], c.pszConnection) << c.pszMessage;
    }

    CReadResult r =
        Read("POST / HTTP/1.1\r\nCONTENT-LENGTH:  12 \r\nno colon here\r\nX-Thing:  Mixed Case \r\n"
             "Authorization: Basic abc\r\n\r\n0123456789abTRAILING");
    // Twelve bytes are taken and TRAILING is left out. Header names are lower-cased and values
    // trimmed, but the letter case of a value is kept.
    EXPECT_EQ(r.strBody, "0123456789ab");
    EXPECT_EQ(r.mapHeaders["content-length"], "12");
    EXPECT_EQ(r.mapHeaders["x-thing"], "Mixed Case");
    EXPECT_EQ(r.mapHeaders.count("no colon here"), 0u);
    // Content-length, x-thing, authorization, and the connection entry that the reader adds
    // itself.
    EXPECT_EQ(r.mapHeaders.size(), 4u);

    // Of two lengths the last counts; a length the stream does not fill is padded with zero bytes.
    r = Read("POST / HTTP/1.1\r\nContent-Length: 100\r\nContent-Length: 3\r\n\r\nabcdef");
    EXPECT_EQ(r.strBody, "abc");
    r = Read("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab");
    // The size is given because a string built from the literal alone would end at the first zero
    // byte.
    EXPECT_EQ(r.strBody, std::string("ab\0\0\0", 5));

    // A reply's status line gives its status; nothing at all gives 500.
    EXPECT_EQ(Read("HTTP/1.1 404 Not Found\r\n\r\n").nStatus, 404);
    EXPECT_EQ(Read("").nStatus, 500);
    // A first line that is neither a request nor a reply is treated like an empty stream.
    EXPECT_EQ(Read("JUNK\r\n\r\n").nStatus, 500);
}

TEST(HttpTest, BodyLengthBounds)
{
    // 33554432 is 32 * 1024 * 1024, the largest length accepted, and one more is refused. "abc"
    // counts as length 0, so its empty body is already complete.
    struct Case
    {
        const char* pszLength;
        HttpBodyResult result; // with no body byte after the head
    } cases[] = {
        {"33554432", HttpBodyResult::CutShort},
        {"33554433", HttpBodyResult::OutOfBounds},
        {"-1", HttpBodyResult::OutOfBounds},
        {"18446744073709551617", HttpBodyResult::OutOfBounds}, // would wrap to 1 in 64 bits
        {"99999999999999999999", HttpBodyResult::OutOfBounds},
        {"abc", HttpBodyResult::Complete},
    };
    for (const Case& c : cases) {
        std::istringstream stream(std::string("POST / HTTP/1.1\r\nContent-Length: ") + c.pszLength +
                                  "\r\n\r\n");
        CHttpHeaders mapHeaders;
        int nProto = 0;
        EXPECT_EQ(ReadHttpStatusLine(stream, nProto), 0);
        // The minor version: HTTP/1.1 gives 1.
        EXPECT_EQ(nProto, 1);
        int64_t nLength = ReadHttpHeaders(stream, mapHeaders);
        // Starts non-empty to show that the body is cleared in every outcome, also when the length
        // is refused before anything is read.
        std::string strBody = "x";
        EXPECT_EQ(ReadHttpBody(stream, nLength, nProto, mapHeaders, strBody), c.result) << c.pszLength;
        EXPECT_EQ(strBody, "") << c.pszLength;
        if (c.result == HttpBodyResult::OutOfBounds) {
            // Through the one-call reader the same lengths end in status 500, even with body bytes
            // waiting.
            EXPECT_EQ(Read(std::string("POST / HTTP/1.1\r\nContent-Length: ") + c.pszLength + "\r\n\r\nxyz")
                          .nStatus,
                      500);
        }
    }
}

// A body is held as it arrives: a client that announces the largest body and sends a few bytes
// costs those bytes, not the announced length.
TEST(HttpTest, ABodyGrowsWithTheBytesThatArrive)
{
    std::istringstream stream("POST / HTTP/1.1\r\nContent-Length: 33554432\r\n\r\n0123456789");
    CHttpHeaders mapHeaders;
    int nProto = 0;
    ReadHttpStatusLine(stream, nProto);
    int64_t nLength = ReadHttpHeaders(stream, mapHeaders);
    // Ties the literal length in the request to the constant; if the limit changes, this stops the
    // test before its other checks lose their meaning.
    ASSERT_EQ(nLength, MAX_HTTP_BODY_SIZE);
    std::string strBody;
    EXPECT_EQ(ReadHttpBody(stream, nLength, nProto, mapHeaders, strBody), HttpBodyResult::CutShort);
    EXPECT_EQ(strBody, "0123456789");
    // Leaves slack for a string that grows in steps. It tells growth from reserving the announced
    // length only as long as four chunks stay below that length.
    EXPECT_LE(strBody.capacity(), 4 * HTTP_BODY_READ_CHUNK);
    // The short read leaves the stream failed, so no further request can be read from it.
    EXPECT_TRUE(stream.fail());

    // A body longer than one read step arrives whole.
    const std::string strLarge(3 * HTTP_BODY_READ_CHUNK + 17, 'b');
    // Three full chunks and 17 bytes make the last read a partial one. The word after the body
    // must stay in the stream for the next read.
    std::istringstream streamLarge("POST / HTTP/1.1\r\nContent-Length: " + std::to_string(strLarge.size()) +
                                   "\r\n\r\n" + strLarge + "next");
    ReadHttpStatusLine(streamLarge, nProto);
    nLength = ReadHttpHeaders(streamLarge, mapHeaders);
    // strBody still holds the ten digits from above, so this also shows that old content is
    // replaced and not appended to.
    EXPECT_EQ(ReadHttpBody(streamLarge, nLength, nProto, mapHeaders, strBody), HttpBodyResult::Complete);
    EXPECT_EQ(strBody, strLarge);
    std::string strRest;
    streamLarge >> strRest;
    EXPECT_EQ(strRest, "next");
}

TEST(HttpTest, OverlongLinesAndTooManyHeadersLeaveNoAuthorization)
{
    // With its name and colon the X line is longer than MAX_HTTP_LINE_SIZE. Authorization stands
    // before it, so the zero count below means that headers already read are dropped too.
    std::string strLong =
        "POST / HTTP/1.1\r\nAuthorization: Basic abc\r\nX: " + std::string(MAX_HTTP_LINE_SIZE, 'a') +
        "\r\n\r\n";
    EXPECT_EQ(Read(strLong).mapHeaders.count("authorization"), 0u);

    std::string strMany = "POST / HTTP/1.1\r\nAuthorization: Basic abc\r\n";
    // With the Authorization line this makes MAX_HTTP_HEADER_LINES + 1 headers, one too many.
    for (size_t i = 0; i < MAX_HTTP_HEADER_LINES; i++)
        strMany += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Read(strMany + "\r\n").mapHeaders.count("authorization"), 0u);

    std::string strEnough = "POST / HTTP/1.1\r\nAuthorization: Basic abc\r\n";
    // Starting at 1 leaves room for the Authorization line, so the total is exactly
    // MAX_HTTP_HEADER_LINES, which is still accepted.
    for (size_t i = 1; i < MAX_HTTP_HEADER_LINES; i++)
        strEnough += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Read(strEnough + "\r\n").mapHeaders.count("authorization"), 1u);
}

TEST(HttpTest, AuthorizationComparesUserColonPassword)
{
    const std::string strExpected = ":secret"; // -rpcuser absent
    // The scheme name is case-sensitive and spaces around the encoded part are skipped. The
    // decoded text must match in full: one character more or less is refused, and so is a missing
    // colon.
    struct Case
    {
        std::string strHeader;
        bool fAccepted;
    } cases[] = {
        {"Basic " + BytesToBase64(":secret"), true},
        {"Basic    " + BytesToBase64(":secret") + "  ", true},
        {"basic " + BytesToBase64(":secret"), false},
        {"Basic " + BytesToBase64("secret"), false},
        {"Basic " + BytesToBase64(":secret2"), false},
        {"Basic " + BytesToBase64(":secre"), false},
        {"Basic", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CHttpHeaders mapHeaders{{"authorization", c.strHeader}};
        EXPECT_EQ(CheckHttpAuthorization(mapHeaders, strExpected), c.fAccepted) << c.strHeader;
    }
    EXPECT_TRUE(CheckHttpAuthorization({{"authorization", "Basic " + BytesToBase64("user:pw")}}, "user:pw"));
    EXPECT_FALSE(CheckHttpAuthorization({{"authorization", "Basic " + BytesToBase64("userpw")}}, "user:pw"));
    EXPECT_FALSE(CheckHttpAuthorization({}, "user:pw"));
}

TEST(HttpTest, ConnectionsLoginPassesAgainOnlyForTheValueThatPassed)
{
    // One connection's requests in order: the value remembered is always the last one that
    // passed, and a remembered value never lets another one through.
    const uint256 hashExpected = HttpAuthorizationDigest("user:pw");
    const std::string strRight = "Basic " + BytesToBase64("user:pw");
    // Decodes to the same login as strRight but is a different header value, so it cannot pass by
    // equality with a remembered strRight.
    const std::string strRightSpaced = "Basic  " + BytesToBase64("user:pw");
    const std::string strWrong = "Basic " + BytesToBase64("user:px");
    struct Step
    {
        std::string strHeader; // "-" for a request without the header
        bool fAccepted;
        // Expected content of strPassed after the step. A refused request must leave it as it was.
        std::string strRememberedAfter;
    };
    struct Case
    {
        const char* pszName;
        std::vector<Step> vSteps;
    } cases[] = {
        {"the right value, again and again", {{strRight, true, strRight}, {strRight, true, strRight}}},
        {"a wrong value first remembers nothing", {{strWrong, false, ""}, {strRight, true, strRight}}},
        {"a wrong value after the right one", {{strRight, true, strRight}, {strWrong, false, strRight}}},
        {"a wrong value of the same length", {{strRight, true, strRight}, {"Basic " + BytesToBase64("user:pX"), false, strRight}}},
        {"no header after the right one", {{strRight, true, strRight}, {"-", false, strRight}}},
        {"another right spelling takes its place",
         {{strRight, true, strRight}, {strRightSpaced, true, strRightSpaced}, {strRight, true, strRight}}},
        {"an empty value never passes", {{"", false, ""}, {strRight, true, strRight}, {"", false, strRight}}},
    };
    for (const Case& c : cases) {
        // Carried through all steps of a case, as over one connection, and empty again for the
        // next case.
        std::string strPassed;
        for (size_t i = 0; i < c.vSteps.size(); i++) {
            const Step& step = c.vSteps[i];
            CHttpHeaders mapHeaders;
            // A missing header and an empty one are separate cases, so "-" leaves the map without
            // the key.
            if (step.strHeader != "-") mapHeaders["authorization"] = step.strHeader;
            EXPECT_EQ(CheckHttpAuthorization(mapHeaders, hashExpected, strPassed), step.fAccepted)
                << c.pszName << ", step " << i;
            EXPECT_EQ(strPassed, step.strRememberedAfter) << c.pszName << ", step " << i;
        }
    }
}

TEST(HttpTest, ErrorRepliesTakeTheirStatusFromTheCode)
{
    struct Case
    {
        // An invalid request gives 400 and an unknown method 404; the other codes tried here give
        // 500.
        int nCode;
        const char* pszStatusLine;
    } cases[] = {
        {RPC_INVALID_REQUEST, "HTTP/1.1 400 Bad Request\r\n"},
        {RPC_METHOD_NOT_FOUND, "HTTP/1.1 404 Not Found\r\n"},
        {RPC_INVALID_ADDRESS_OR_KEY, "HTTP/1.1 500 Internal Server Error\r\n"},
        {RPC_PARSE_ERROR, "HTTP/1.1 500 Internal Server Error\r\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream stream;
        // The last argument is the request id, which must come back in the reply body.
        SendRPCErrorReply(stream, MakeRPCError(c.nCode, "m"), 4);
        std::string strReply = stream.str();
        EXPECT_EQ(strReply.substr(0, strReply.find("\r\n") + 2), c.pszStatusLine);
        EXPECT_NE(strReply.find("Connection: close\r\n"), std::string::npos);
        std::string strBody = FormatRPCReply(CJsonValue(), MakeRPCError(c.nCode, "m"), 4);
        // The reply must end with exactly the body that FormatRPCReply builds from a null result,
        // the same error and the same id.
        EXPECT_EQ(strReply.substr(strReply.size() - strBody.size()), strBody);
    }
}

TEST(HttpTest, PostListsExtraHeadersAfterTheFixedOnes)
{
    // The extra headers come out sorted by name, not in the order given: A-First is listed second
    // here but written first. The length 3 counts the newline of the body.
    EXPECT_EQ(BuildHttpPost("{}\n", {{"Authorization", "Basic eDp5"}, {"A-First", "1"}}),
              "POST / HTTP/1.1\r\nUser-Agent: solvenar-json-rpc/" + GetBuildVersionString() +
                  "\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 3\r\n"
                  "Connection: close\r\nAccept: application/json\r\nA-First: 1\r\nAuthorization: Basic "
                  "eDp5\r\n\r\n{}\n");
}
