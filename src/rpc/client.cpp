/*
 * Makes one JSON-RPC call from a command line and turns the reply into printed text and an exit
 * code. CommandLineRPC picks out the method and its words, ConvertParamsByCommand gives the words
 * their JSON types, and CallRPCServer sends the request over a fresh connection and returns the
 * parsed reply. Failures on the way are thrown as exceptions and turned into text in
 * CommandLineRPC, whereas an error reported by the server comes back inside the reply object.
 */
#include "rpc/client.h"

#include "rpc/http.h"
#include "rpc/jsonread.h"
#include "rpc/jsonwrite.h"
#include "rpc/streamdevice.h"
#include "rpc/tls.h"
#include "util/args.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/uisignals.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

enum ConvertTarget {
    TO_BOOL,
    TO_INT,
    TO_REAL,
    TO_OBJ,
    TO_ARRAY,
};

// One typing rule: the parameter at nPosition, counted from 0 after the method name, is converted
// to target.
struct CConversion
{
    const char* pszMethod;
    size_t nPosition;
    ConvertTarget target;
};

// A parameter without a row here is sent as text, so a method that expects another type needs a
// row for each such position. getblockhash reads an integer and has one; getblock reads its hash
// as text and has none. For sendtoaddress, position 0 stays text and position 1 becomes a real
// number.
const CConversion vConversions[] = {
    {"setgenerate", 0, TO_BOOL},
    {"setgenerate", 1, TO_INT},
    {"sendtoaddress", 1, TO_REAL},
    {"settxfee", 0, TO_REAL},
    {"setmininput", 0, TO_REAL},
    {"getreceivedbyaddress", 1, TO_INT},
    {"getreceivedbyaccount", 1, TO_INT},
    {"listreceivedbyaddress", 0, TO_INT},
    {"listreceivedbyaddress", 1, TO_BOOL},
    {"listreceivedbyaccount", 0, TO_INT},
    {"listreceivedbyaccount", 1, TO_BOOL},
    {"getbalance", 1, TO_INT},
    {"getblockhash", 0, TO_INT},
    {"move", 2, TO_REAL},
    {"move", 3, TO_INT},
    {"sendfrom", 2, TO_REAL},
    {"sendfrom", 3, TO_INT},
    {"listtransactions", 1, TO_INT},
    {"listtransactions", 2, TO_INT},
    {"listaccounts", 0, TO_INT},
    {"walletpassphrase", 1, TO_INT},
    {"getblocktemplate", 0, TO_OBJ},
    {"listsinceblock", 1, TO_INT},
    {"sendmany", 1, TO_OBJ},
    {"sendmany", 2, TO_INT},
    {"addmultisigaddress", 0, TO_INT},
    {"addmultisigaddress", 1, TO_ARRAY},
    {"listunspent", 0, TO_INT},
    {"listunspent", 1, TO_INT},
    {"getrawtransaction", 1, TO_INT},
    {"createrawtransaction", 0, TO_ARRAY},
    {"createrawtransaction", 1, TO_OBJ},
    {"signrawtransaction", 1, TO_ARRAY},
    {"signrawtransaction", 2, TO_ARRAY},
};

// The value read through the accessor of the target type (which throws on a mismatch).
CJsonValue AsTarget(const CJsonValue& value, ConvertTarget target)
{
    switch (target) {
    case TO_BOOL:
        return value.GetBool();
    case TO_INT:
        return value.GetInt64();
    case TO_REAL:
        return value.GetReal();
    case TO_OBJ:
        return value.GetObj();
    case TO_ARRAY:
        return value.GetArray();
    }
    // Not reached for the listed targets; it gives the function a return value after the switch.
    return value;
}

// Text is parsed as JSON and must then have the target type, so the word true passes for TO_BOOL
// while 1 parses but is left to the accessor to judge. A value that is not text goes straight to
// the accessor.
void ConvertParamTo(CJsonValue& value, ConvertTarget target)
{
    if (value.type() == JSON_STR) {
        const std::string strText = value.GetStr();
        CJsonValue valueParsed;
        if (!ParseJsonText(strText, valueParsed)) throw std::runtime_error("Error parsing JSON:" + strText);
        value = AsTarget(valueParsed, target);
    } else {
        value = AsTarget(value, target);
    }
}

} // namespace

CJsonArray ConvertParamsByCommand(const std::string& strMethod, const std::vector<std::string>& vWords)
{
    CJsonArray params;
    for (const std::string& strWord : vWords)
        params.push_back(strWord);
    // The whole table is scanned because a method may have several rows, as setgenerate does. The
    // size test lets trailing optional parameters be left out.
    for (const CConversion& conversion : vConversions)
        if (strMethod == conversion.pszMethod && params.size() > conversion.nPosition)
            ConvertParamTo(params[conversion.nPosition], conversion.target);
    return params;
}

std::string FormatRPCRequest(const std::string& strMethod, const CJsonArray& params, const CJsonValue& id)
{
    CJsonValue request = CJsonValue::EmptyObject();
    request.PushMember("method", strMethod);
    request.PushMember("params", params);
    request.PushMember("id", id);
    return WriteJson(request) + "\n";
}

CJsonValue CallRPCServer(const std::string& strMethod, const CJsonArray& params)
{
    const std::string strUser = GetArgString("-rpcuser", "");
    const std::string strPassword = GetArgString("-rpcpassword", "");
    // Checked before any connection is attempted, so a missing configuration is reported as such
    // and not as a network failure.
    if (strUser.empty() && strPassword.empty())
        throw std::runtime_error(FormatString(
            TranslateText("You must set rpcpassword=<password> in the configuration file:\n%s\n"
                          "If the file does not exist, create it with owner-readable-only file permissions.")
                .c_str(),
            GetConfigFilePath().string().c_str()));

    const bool fUseTls = GetArgBool("-rpcssl", false);
    // The order of these declarations matters: each object uses ones declared before it, and
    // destruction runs in reverse, so the stream goes before the device and the socket, and the
    // I/O context goes last. The TLS context is needed to build the socket stream even for a plain
    // connection; fUseTls tells the device which way to talk.
    boost::asio::io_context io;
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    ConfigureClientTls(context);
    CTlsSocketStream tlsStream(io, context);
    SSLIOStreamDevice device(tlsStream, fUseTls);
    if (!device.Connect(GetArgString("-rpcconnect", "127.0.0.1"), GetArgString("-rpcport", "33111")))
        throw std::runtime_error("couldn't connect to server");
    CRPCIOStream stream(device);

    std::map<std::string, std::string> mapExtraHeaders;
    mapExtraHeaders["Authorization"] = "Basic " + BytesToBase64(strUser + ":" + strPassword);
    // The flush pushes the buffered request out before the wait for the reply; without it both
    // sides could wait for each other. The id can be constant because a connection carries just
    // one call.
    stream << BuildHttpPost(FormatRPCRequest(strMethod, params, 1), mapExtraHeaders) << std::flush;

    CHttpHeaders mapHeaders;
    std::string strReply;
    int nStatus = ReadHttpMessage(stream, mapHeaders, strReply);
    if (nStatus == 401) throw std::runtime_error("incorrect rpcuser or rpcpassword (authorization failed)");
    // Statuses 400, 404 and 500 go on to the parsing below, so that an error object in the body
    // reaches the caller with its code and message.
    if (nStatus > 400 && nStatus != 404 && nStatus != 500)
        throw std::runtime_error(FormatString("server returned HTTP error %d", nStatus));
    if (strReply.empty()) throw std::runtime_error("no response from server");

    CJsonValue valReply;
    if (!ParseJsonValue(strReply, valReply)) throw std::runtime_error("couldn't parse reply from server");
    // GetObj also rejects a reply that is valid JSON but no object.
    if (valReply.GetObj().empty())
        throw std::runtime_error("expected reply to have result, error and id properties");
    return valReply;
}

int CommandLineRPC(int argc, char* argv[])
{
    std::string strPrint;
    int nRet = 0;
    try {
        int nFirst = 1;
        // Skipping stops at the first word without a leading dash, so a later word such as -1 is
        // still passed as a parameter.
        while (nFirst < argc && argv[nFirst][0] == '-')
            nFirst++;
        if (nFirst >= argc) throw std::runtime_error("too few parameters");
        std::string strMethod = argv[nFirst];
        std::vector<std::string> vWords(argv + nFirst + 1, argv + argc);
        CJsonValue reply = CallRPCServer(strMethod, ConvertParamsByCommand(strMethod, vWords));

        const CJsonValue result = reply["result"];
        const CJsonValue error = reply["error"];
        // The error is looked at before the result, so a reply with both counts as failed. A code
        // of -5 returns 5. If reading the code throws, the handler below replaces the text and
        // returns 87.
        if (!error.IsNull()) {
            strPrint = "error: " + WriteJson(error);
            int64_t nCode = error["code"].GetInt();
            nRet = static_cast<int>(nCode < 0 ? -nCode : nCode);
        } else if (result.IsNull()) {
            // A null result prints nothing at all, not even an empty line, because the final print
            // skips empty text.
            strPrint = "";
        } else if (result.type() == JSON_STR) {
            strPrint = result.GetStr();
        } else {
            strPrint = WriteJson(result, true);
        }
    } catch (const std::exception& e) {
        strPrint = std::string("error: ") + e.what();
        nRet = 87;
    } catch (...) {
        // Exceptions not derived from std::exception come here and are not given the exit code 87.
        ReportExceptionAndRethrow(nullptr, "CommandLineRPC()");
    }

    if (!strPrint.empty()) fprintf(nRet == 0 ? stdout : stderr, "%s\n", strPrint.c_str());
    return nRet;
}
