#ifndef SOLVENAR_RPC_MESSAGES_H
#define SOLVENAR_RPC_MESSAGES_H

// JSON-RPC 1.0 messages: the request, the reply and the error object, and the error codes.
//
// A failing operation throws the error object ({"code", "message"}) itself, as a CJsonValue;
// callers catch it by that type. Errors of the std::exception family are a separate kind that
// carries only a text.

#include "rpc/jsonread.h"
#include "rpc/jsonvalue.h"

#include <string>

// Error codes of the whole JSON-RPC interface.
enum RPCErrorCode {
    RPC_PARSE_ERROR = -32700,
    RPC_METHOD_NOT_FOUND = -32601,
    RPC_INVALID_REQUEST = -32600,
    RPC_MISC_ERROR = -1,
    RPC_FORBIDDEN_BY_SAFE_MODE = -2,
    RPC_TYPE_ERROR = -3,
    RPC_WALLET_ERROR = -4,
    RPC_INVALID_ADDRESS_OR_KEY = -5,
    RPC_WALLET_INSUFFICIENT_FUNDS = -6,
    RPC_OUT_OF_MEMORY = -7,
    RPC_INVALID_PARAMETER = -8,
    RPC_CLIENT_NOT_CONNECTED = -9,
    RPC_CLIENT_IN_INITIAL_DOWNLOAD = -10,
    RPC_WALLET_INVALID_ACCOUNT_NAME = -11,
    RPC_WALLET_KEYPOOL_RAN_OUT = -12,
    RPC_WALLET_UNLOCK_NEEDED = -13,
    RPC_WALLET_PASSPHRASE_INCORRECT = -14,
    RPC_WALLET_WRONG_ENC_STATE = -15,
    RPC_WALLET_ENCRYPTION_FAILED = -16,
    RPC_WALLET_ALREADY_UNLOCKED = -17,
    RPC_DATABASE_ERROR = -20,
    RPC_DESERIALIZATION_ERROR = -22,
};

// The error object {"code": nCode, "message": strMessage}.
CJsonValue MakeRPCError(int nCode, const std::string& strMessage);

// The reply object {"result", "error", "id"}; "result" is null whenever the error is not.
CJsonValue MakeRPCReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id);

// MakeRPCReply written compact on one line, followed by a line feed.
std::string FormatRPCReply(const CJsonValue& result, const CJsonValue& error, const CJsonValue& id);

// The value written compact on one line, followed by a line feed: the body of every reply.
std::string FormatReplyText(const CJsonValue& value);

// One parsed request object.
class CRPCRequest
{
public:
    CJsonValue id;
    std::string method;
    CJsonArray params;

    // Fills the fields from a request object; throws the error object (-32600) of the first
    // fault. The id is read first, so every later error can be answered with it. Logs the method
    // (escaped) except for "getwork" and "getblocktemplate".
    void Parse(const CJsonValue& valRequest);
    // The same, taking the fields out of the object instead of copying them.
    void Parse(CJsonValue&& valRequest);
    // The same from the members of a request object read straight from its text (ReadJsonRequest);
    // what is not taken out of them is wiped.
    void Parse(CJsonRequestMembers&& members);
};

#endif // SOLVENAR_RPC_MESSAGES_H
