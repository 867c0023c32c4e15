#include "rpc/messages.h"

#include "rpc/jsonwrite.h"
#include "util/log.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

CJsonValue MakeRPCError(int nCode, const std::string& strMessage)
{
    CJsonValue error = CJsonValue::EmptyObject();
    error.PushMember("code", nCode);
    error.PushMember("message", strMessage);
    return error;
}

CJsonValue MakeRPCReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id)
{
    CJsonValue reply = CJsonValue::EmptyObject();
    reply.PushMember("result", error.IsNull() ? result : CJsonValue());
    reply.PushMember("error", error);
    reply.PushMember("id", id);
    return reply;
}

std::string FormatReplyText(const CJsonValue& value)
{
    return WriteJson(value) + "\n";
}

std::string FormatRPCReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id)
{
    // The text of MakeRPCReply's object, written without building it (every call's reply), in one
    // string with room for a short reply.
    std::string str;
    str.reserve(64);
    str += "{\"result\":";
    if (error.IsNull())
        AppendJson(str, result);
    else
        str += "null";
    str += ",\"error\":";
    AppendJson(str, error);
    str += ",\"id\":";
    AppendJson(str, id);
    str += "}\n";
    return str;
}

namespace {

// "ThreadRPCServer method=<name>", the name escaped as inside a JSON text. Put together and
// written as it is: this line is written on nearly every call. A short name of printable ASCII
// without quote or backslash, as every command's is, escapes to itself and goes through a buffer
// on the stack.
void LogMethodLine(const std::string& strMethod)
{
    static constexpr std::string_view PREFIX = "ThreadRPCServer method=";
    char buf[128];
    const bool fPlain = strMethod.size() < sizeof(buf) - PREFIX.size() &&
                        std::all_of(strMethod.begin(), strMethod.end(), [](char c) {
                            return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
                        });
    if (fPlain) {
        std::memcpy(buf, PREFIX.data(), PREFIX.size());
        std::memcpy(buf + PREFIX.size(), strMethod.data(), strMethod.size());
        buf[PREFIX.size() + strMethod.size()] = '\n';
        WriteDebugLogText(std::string_view(buf, PREFIX.size() + strMethod.size() + 1));
        return;
    }
    std::string strLine = std::string(PREFIX) + QuoteJsonText(strMethod);
    strLine.back() = '\n';                 // in place of the closing quote
    strLine.erase(PREFIX.size(), 1);      // the opening quote
    WriteDebugLogText(strLine);
}

} // namespace

void CRPCRequest::Parse(const CJsonValue& valRequest)
{
    CJsonValue valCopy = valRequest;
    // What is not taken out of the copy may carry a passphrase as well.
    struct CCopyWiper {
        CJsonValue& value;
        ~CCopyWiper() { WipeJsonTexts(value); }
    } wiper{valCopy};
    Parse(std::move(valCopy));
}

void CRPCRequest::Parse(CJsonValue&& valRequest)
{
    if (valRequest.type() != JSON_OBJ) throw MakeRPCError(RPC_INVALID_REQUEST, "Invalid Request object");
    CJsonRequestMembers members;
    for (auto [pszName, pvalue] : {std::pair{"id", &members.id}, std::pair{"method", &members.method},
                                   std::pair{"params", &members.params}})
        if (CJsonValue* pmember = valRequest.FindMember(pszName)) *pvalue = std::move(*pmember);
    Parse(std::move(members));
}

void CRPCRequest::Parse(CJsonRequestMembers&& members)
{
    struct CLeftWiper {
        CJsonRequestMembers& members;
        ~CLeftWiper()
        {
            WipeJsonTexts(members.method);
            WipeJsonTexts(members.params);
        }
    } wiper{members};

    id = std::move(members.id);

    if (members.method.IsNull()) throw MakeRPCError(RPC_INVALID_REQUEST, "Missing method");
    if (members.method.type() != JSON_STR) throw MakeRPCError(RPC_INVALID_REQUEST, "Method must be a string");
    method = std::move(members.method.GetStr());
    // The name comes from the client: it is logged escaped, so that it cannot forge log lines.
    if (method != "getwork" && method != "getblocktemplate") LogMethodLine(method);

    if (members.params.type() == JSON_ARRAY)
        params = std::move(members.params.GetArray());
    else if (members.params.IsNull())
        params.clear();
    else
        throw MakeRPCError(RPC_INVALID_REQUEST, "Params must be an array");
}
