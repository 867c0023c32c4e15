#include "net/protocol.h"

#include "util/strencodings.h"

#include <stdexcept>

static const char* const ppszInvTypeName[] = {"ERROR", "tx", "block"};

const char* CInv::GetCommand() const
{
    if (!HasKnownType())
        throw std::out_of_range(FormatString("CInv::GetCommand() : type=%d unknown type", nType));
    return ppszInvTypeName[nType];
}

std::string CInv::ToText() const
{
    return FormatString("%s %s", GetCommand(), hashItem.ToHexPrefix(20).c_str());
}
