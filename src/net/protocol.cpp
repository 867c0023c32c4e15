/*
 * Gives inventory entries their command names, and builds, reads back and checks message headers.
 * A header is either built from a command and a size, or default-constructed in a refused state
 * and then filled from a stream and tested with IsValid. The checksum takes no part in that test.
 */
#include "net/protocol.h"

#include "chain/chainparams.h"
#include "util/log.h"
#include "util/strencodings.h"

#include <cstring>
#include <stdexcept>

// Indexed by nType, so the order must follow INV_TYPE_TX (1) and INV_TYPE_BLOCK (2). GetCommand
// throws before slot 0 could be used.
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

CMessageHeader::CMessageHeader()
{
    std::memcpy(pchNetworkMagic, pchMessageMagic, sizeof(pchNetworkMagic));
    std::memset(pchCommandName, 0, sizeof(pchCommandName));
    // A nonzero byte after the zero at index 0 breaks the padding rule, so IsValid refuses the
    // header until real data overwrites it.
    pchCommandName[1] = 1;
    nMessageSize = 0xffffffff;
    nChecksum = 0;
}

CMessageHeader::CMessageHeader(const char* pszCommand, uint32_t nMessageSizeIn)
{
    std::memcpy(pchNetworkMagic, pchMessageMagic, sizeof(pchNetworkMagic));
    // Cut at 12 bytes or padded with zeros to 12, as strncpy does.
    size_t nLength = strnlen(pszCommand, COMMAND_SIZE);
    std::memset(pchCommandName, 0, sizeof(pchCommandName));
    std::memcpy(pchCommandName, pszCommand, nLength);
    nMessageSize = nMessageSizeIn;
    nChecksum = 0;
}

std::string CMessageHeader::GetCommandText() const
{
    // A command that fills all 12 bytes has no terminator, and strlen would run past the field.
    if (pchCommandName[COMMAND_SIZE - 1] != 0) return std::string(pchCommandName, pchCommandName + COMMAND_SIZE);
    return std::string(pchCommandName, pchCommandName + std::strlen(pchCommandName));
}

bool CMessageHeader::IsValid(bool fLogSize) const
{
    if (std::memcmp(pchNetworkMagic, pchMessageMagic, sizeof(pchNetworkMagic)) != 0) return false;

    for (const char* p1 = pchCommandName; p1 < pchCommandName + COMMAND_SIZE; p1++) {
        // The inner loop goes on with the same pointer to the end of the field: "tx" and ten zeros
        // pass, while "tx", a zero and an "a" fail.
        if (*p1 == 0) {
            // Only zero bytes may follow the end of the command.
            for (; p1 < pchCommandName + COMMAND_SIZE; p1++)
                if (*p1 != 0) return false;
        } else if (*p1 < ' ' || *p1 > 0x7e) {
            // Bytes from 0x80 up are refused whether char is signed (negative, so below the space)
            // or unsigned (above 0x7e).
            return false;
        }
    }

    if (nMessageSize > MAX_SIZE) {
        if (fLogSize)
            WriteDebugLog("CMessageHeader::IsValid() : (%s, %u bytes) nMessageSize > MAX_SIZE\n",
                          GetCommandText().c_str(), nMessageSize);
        return false;
    }
    return true;
}
