#include "rpc/messages.h"

#include "rpc/jsonwrite.h"
#include "util/log.h"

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
    // The text of MakeRPCReply's object, written without building it (every call's reply).
    std::string str = "{\"result\":";
    str += error.IsNull() ? WriteJson(result) : std::string("null");
    str += ",\"error\":";
    str += WriteJson(error);
    str += ",\"id\":";
    str += WriteJson(id);
    str += "}\n";
    return str;
}

void CRPCRequest::Parse(const CJsonValue& valRequest)
{
    if (valRequest.type() != JSON_OBJ) throw MakeRPCError(RPC_INVALID_REQUEST, "Invalid Request object");

    id = valRequest["id"];

    const CJsonValue* pmethod = valRequest.FindMember("method");
    if (!pmethod || pmethod->IsNull()) throw MakeRPCError(RPC_INVALID_REQUEST, "Missing method");
    if (pmethod->type() != JSON_STR) throw MakeRPCError(RPC_INVALID_REQUEST, "Method must be a string");
    method = pmethod->GetStr();
    // The name comes from the client: it is logged escaped, so that it cannot forge log lines.
    if (method != "getwork" && method != "getblocktemplate") {
        // Put together and written as it is: this line is written on nearly every call.
        std::string strLine = "ThreadRPCServer method=" + QuoteJsonText(method);
        strLine.back() = '\n'; // in place of the closing quote
        strLine.erase(23, 1);   // the opening quote
        WriteDebugLogText(strLine);
    }

    const CJsonValue* pparams = valRequest.FindMember("params");
    if (pparams && pparams->type() == JSON_ARRAY)
        params = pparams->GetArray();
    else if (!pparams || pparams->IsNull())
        params.clear();
    else
        throw MakeRPCError(RPC_INVALID_REQUEST, "Params must be an array");
}
