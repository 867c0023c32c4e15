#include "rpc/passphraseparam.h"

#include "rpc/messages.h"

#include <cstring>

LockedString ReadPassphraseParam(const CJsonValue& value)
{
    const std::string& strText = value.GetStr();
    if (std::memchr(strText.data(), '\0', strText.size()))
        throw MakeRPCError(RPC_INVALID_PARAMETER, "Error: the passphrase contains a NUL character.");
    LockedString strPassphrase;
    strPassphrase.reserve(100);
    strPassphrase.assign(strText.data(), strText.size());
    return strPassphrase;
}

void WipeJsonTexts(CJsonValue& value)
{
    switch (value.type()) {
    case JSON_STR: {
        // The value itself is not const; only the accessor is.
        std::string& str = const_cast<std::string&>(value.GetStr());
        WipeMemory(str.data(), str.size());
        break;
    }
    case JSON_ARRAY:
        WipeJsonTexts(value.GetArray());
        break;
    case JSON_OBJ:
        for (CJsonMember& member : value.GetObj()) {
            WipeMemory(member.first.data(), member.first.size());
            WipeJsonTexts(member.second);
        }
        break;
    default:
        break;
    }
}

void WipeJsonTexts(CJsonArray& values)
{
    for (CJsonValue& value : values)
        WipeJsonTexts(value);
}
