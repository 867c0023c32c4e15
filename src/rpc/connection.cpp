#include "rpc/connection.h"

#include "rpc/http.h"
#include "rpc/jsonread.h"
#include "rpc/messages.h"
#include "rpc/methodtable.h"
#include "rpc/server.h"
#include "util/lockedmemory.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <chrono>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

CRPCConnection::CRPCConnection(boost::asio::ssl::context& context, bool fUseTls)
    : tlsStream(ioConnection, context), stream(SSLIOStreamDevice(tlsStream, fUseTls, &activity))
{
}

CRPCConnection::~CRPCConnection()
{
    CloseStream();
}

std::string CRPCConnection::PeerAddressToText() const
{
    return peer.address().to_string();
}

void CRPCConnection::CloseStream()
{
    if (stream.is_open()) {
        try {
            stream.close();
        } catch (const std::exception&) {
            // The peer may be gone; what was pending is lost either way.
        }
    }
    boost::system::error_code ec;
    tlsStream.lowest_layer().close(ec);
}

void CRPCConnection::ShutdownSocket()
{
    int fd = tlsStream.lowest_layer().native_handle();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void CRPCConnection::Interrupt()
{
    std::lock_guard<std::mutex> lock(mutexRequest);
    fInterruptPending = true;
    if (!fAnswering) ShutdownSocket();
}

void CRPCConnection::DrainBeforeClose(size_t nMaxBytes)
{
    try {
        stream.flush();
    } catch (const std::exception&) {
        return;
    }
    int fd = tlsStream.lowest_layer().native_handle();
    if (fd < 0 || ::shutdown(fd, SHUT_WR) != 0) return;
    char buf[4096];
    size_t nDropped = 0;
    while (nDropped < nMaxBytes) {
        // The socket blocks; the deadline's shutdown ends the wait.
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) return;
        activity.Touch();
        nDropped += static_cast<size_t>(n);
    }
}

void CRPCConnection::AllowSilence(std::chrono::milliseconds silence)
{
    activity.Touch();
    // Released after the touch: a check that sees the new allowance sees the touch as well.
    nAllowedSilenceMillis.store(silence.count(), std::memory_order_release);
}

void CRPCConnection::LimitRequestTime(std::chrono::milliseconds total)
{
    nRequestDeadlineMillis.store(total.count() > 0 ? CActivityClock::NowMillis() + total.count() : 0,
                                 std::memory_order_release);
}

bool CRPCConnection::ExpireIfSilent(std::chrono::steady_clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutexRequest);
    int64_t nAllowed = nAllowedSilenceMillis.load(std::memory_order_acquire);
    if (nAllowed <= 0) return false;
    const int64_t nNow =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const int64_t nDeadline = nRequestDeadlineMillis.load(std::memory_order_acquire);
    const bool fRequestLate = nDeadline > 0 && nNow > nDeadline;
    if (!fRequestLate && nNow - activity.LastMillis() <= nAllowed) return false;
    // Once is enough: the owning thread's read or write ends and it closes the connection. An
    // allowance the owning thread set meanwhile comes with a touch: no expiry then.
    if (!nAllowedSilenceMillis.compare_exchange_strong(nAllowed, 0)) return false;
    ShutdownSocket();
    return true;
}

bool CRPCConnection::BeginRequest()
{
    std::lock_guard<std::mutex> lock(mutexRequest);
    if (fInterruptPending) return false;
    fAnswering = true;
    return true;
}

void CRPCConnection::EndRequest()
{
    std::lock_guard<std::mutex> lock(mutexRequest);
    fAnswering = false;
    if (fInterruptPending) ShutdownSocket();
}

namespace {

// Most bytes read and dropped after a refusing reply before the connection is closed.
constexpr size_t MAX_RPC_DRAIN_BYTES = 1048576;

// Wipes the texts of the parsed request when the call is over, whichever way it ends: they may
// carry passphrases.
class CRequestWiper
{
public:
    CRequestWiper(CJsonValue& valRequestIn, CRPCRequest& requestIn)
        : valRequest(valRequestIn), request(requestIn)
    {
    }
    ~CRequestWiper()
    {
        WipeJsonTexts(valRequest);
        WipeJsonTexts(request.params);
    }
    CRequestWiper(const CRequestWiper&) = delete;
    CRequestWiper& operator=(const CRequestWiper&) = delete;

private:
    CJsonValue& valRequest;
    CRPCRequest& request;
};

// The reply text of one request body, whose bytes the reading overwrites; a body that is no single
// request is parsed whole into valRequest. Throws the error object of a failure.
std::string ExecuteBody(std::string& strBody, CJsonValue& valRequest, CRPCRequest& request)
{
    // A single request, the usual body, is read straight into its fields; any other is read whole.
    CJsonRequestMembers members;
    switch (ReadJsonRequest(strBody, members)) {
    case JsonRequestRead::Object: {
        request.Parse(std::move(members));
        CJsonValue result = rpcMethodTable.Execute(request.method, request.params);
        return FormatRPCReply(result, CJsonValue(), request.id);
    }
    case JsonRequestRead::Invalid:
        throw MakeRPCError(RPC_PARSE_ERROR, "Parse error");
    case JsonRequestRead::NotAnObject:
        break;
    }
    if (!ParseJsonValue(strBody, valRequest)) throw MakeRPCError(RPC_PARSE_ERROR, "Parse error");
    if (valRequest.type() == JSON_ARRAY) return ExecuteRequestBatch(valRequest.GetArray());
    throw MakeRPCError(RPC_PARSE_ERROR, "Top-level object parse error");
}

// An error object as it may be sent: one with an int "code" as it is, anything else as -1.
CJsonValue SendableError(const CJsonValue& error)
{
    const CJsonValue* pcode = error.FindMember("code");
    if (pcode && pcode->type() == JSON_INT) return error;
    return MakeRPCError(RPC_MISC_ERROR, "Invalid error object");
}

} // namespace

void ServeRPCConnection(CRPCConnection& conn, const CRPCServerOptions& options,
                        const std::atomic<bool>& fStopping)
{
    std::iostream& stream = conn.GetStream();
    bool fKeepRunning = true;
    bool fFirst = true;
    // Worked out once: every request of the connection is checked against it.
    const uint256 hashAuthExpected = HttpAuthorizationDigest(options.strAuthExpected);
    // The authorization value that last passed on this connection; wiped when the connection ends.
    std::string strAuthPassed;
    struct CAuthWiper {
        std::string& str;
        ~CAuthWiper() { WipeMemory(str.data(), str.size()); }
    } authWiper{strAuthPassed};
    while (fKeepRunning && !fShuttingDown && !fStopping) {
        // A fresh connection owes its request at once; between requests it may rest longer. Once
        // the first byte is in, every pause counts against the request's deadline.
        conn.AllowSilence(fFirst ? options.requestTimeout : options.idleTimeout);
        fFirst = false;
        CHttpHeaders mapHeaders;
        int nProto = 0;
        if (stream.rdbuf()->sgetc() == std::char_traits<char>::eof()) return;
        // A client that sends a byte now and then holds a thread only as long as this.
        conn.LimitRequestTime(options.requestTimeout);
        conn.AllowSilence(options.requestTimeout);
        ReadHttpStatusLine(stream, nProto);
        int64_t nLength = ReadHttpHeaders(stream, mapHeaders);

        // A head past the bounds failed the stream before its end: refused, and told so.
        if (stream.fail() && !stream.eof()) {
            stream.clear();
            stream << BuildHttpReply(400, "", false) << std::flush;
            if (!options.fUseTls) conn.DrainBeforeClose(MAX_RPC_DRAIN_BYTES);
            return;
        }

        // The login is checked before any body is read.
        if (mapHeaders.count("authorization") == 0) {
            stream << BuildHttpReply(401, "", false) << std::flush;
            return;
        }
        if (!CheckHttpAuthorization(mapHeaders, hashAuthExpected, strAuthPassed)) {
            WriteDebugLog("ThreadRPCServer incorrect password attempt from %s\n",
                          conn.PeerAddressToText().c_str());
            // Short passwords are guessable: slow the guessing down.
            if (options.strPassword.size() < 20) std::this_thread::sleep_for(std::chrono::milliseconds(250));
            stream << BuildHttpReply(401, "", false) << std::flush;
            return;
        }
        conn.fAuthorized = true;

        std::string strBody;
        // A body that the stream ended before its announced length is not a request: nothing runs,
        // nothing is answered.
        if (ReadHttpBody(stream, nLength, nProto, mapHeaders, strBody) == HttpBodyResult::CutShort) {
            WipeMemory(strBody.data(), strBody.size());
            return;
        }
        fKeepRunning = mapHeaders["connection"] != "close";

        // The reply of a request that stops the server still reaches its client.
        if (!conn.BeginRequest()) return;
        struct CAnswering {
            CRPCConnection& conn;
            ~CAnswering() { conn.EndRequest(); }
        } answering{conn};
        CRPCRequest request;
        // The parsed request is wiped and freed once the reply is on its way.
        CJsonValue valRequest;
        CRequestWiper wiper(valRequest, request);
        // A call may take long; its reply is written under the request's deadline again.
        conn.LimitRequestTime(std::chrono::milliseconds(0));
        conn.AllowSilence(std::chrono::milliseconds(0));
        try {
            std::string strReply = ExecuteBody(strBody, valRequest, request);
            WipeMemory(strBody.data(), strBody.size());
            conn.AllowSilence(options.requestTimeout);
            stream << BuildHttpReply(200, strReply, fKeepRunning) << std::flush;
        } catch (const CJsonValue& error) {
            WipeMemory(strBody.data(), strBody.size());
            conn.AllowSilence(options.requestTimeout);
            SendRPCErrorReply(stream, SendableError(error), request.id);
            return;
        } catch (const std::exception& e) {
            WipeMemory(strBody.data(), strBody.size());
            conn.AllowSilence(options.requestTimeout);
            SendRPCErrorReply(stream, MakeRPCError(RPC_PARSE_ERROR, e.what()), request.id);
            return;
        }
        if (!stream.good()) return;
    }
}
