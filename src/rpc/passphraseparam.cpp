/*
 * Copies a passphrase parameter into locked memory, testing the whole text for NUL bytes by its
 * length before any copy is made.
 */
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
