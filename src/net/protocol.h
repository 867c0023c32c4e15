// Protocol records: the message header CMessageHeader, the inventory entry CInv and the peer
// address CPeerAddress.
#ifndef SOLVENAR_NET_PROTOCOL_H
#define SOLVENAR_NET_PROTOCOL_H

#include "net/netaddress.h"
#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The 24-byte header that opens every message: the network magic (4), the command padded with
// zero bytes (12), the payload size (4) and the first 4 bytes of the payload's double SHA-256 (4).
inline constexpr size_t MESSAGE_START_SIZE = 4;
inline constexpr size_t COMMAND_SIZE = 12;
inline constexpr size_t MESSAGE_SIZE_OFFSET = 16; // where the builder fills in the payload size
inline constexpr size_t CHECKSUM_OFFSET = 20;     // and the checksum, once the payload is known
inline constexpr size_t MESSAGE_HEADER_SIZE = 24;

class CMessageHeader
{
public:
    unsigned char pchNetworkMagic[MESSAGE_START_SIZE];
    char pchCommandName[COMMAND_SIZE];
    uint32_t nMessageSize;
    uint32_t nChecksum;

    // The active magic and a state that IsValid refuses (the reader fills it from the stream).
    CMessageHeader();
    // The active magic, the command cut or padded to 12 bytes as strncpy does, the size and a zero
    // checksum.
    CMessageHeader(const char* pszCommand, uint32_t nMessageSizeIn);

    // The 12 bytes when the last is not 0, else the text up to the first 0 byte.
    std::string GetCommandText() const;
    // The active magic; printable ASCII up to the first 0 byte and only 0 bytes after it; a size
    // of at most MAX_SIZE (a larger one is logged, unless fLogSize is false).
    bool IsValid(bool fLogSize = true) const;

    IMPLEMENT_SERIALIZE(READWRITE(FLATDATA(pchNetworkMagic)); READWRITE(FLATDATA(pchCommandName));
                        READWRITE(nMessageSize); READWRITE(nChecksum);)
};

inline constexpr int INV_TYPE_TX = 1;
inline constexpr int INV_TYPE_BLOCK = 2;

// Inventory entry: a transaction or a block named by its hash. 36 bytes: type (4), hash (32).
class CInv
{
public:
    int nType;
    uint256 hashItem;

    CInv() : nType(0) {}
    CInv(int nTypeIn, const uint256& hashIn) : nType(nTypeIn), hashItem(hashIn) {}

    IMPLEMENT_SERIALIZE(READWRITE(nType); READWRITE(hashItem);)

    bool HasKnownType() const { return nType == INV_TYPE_TX || nType == INV_TYPE_BLOCK; }
    // "tx" or "block"; any other type throws std::out_of_range.
    const char* GetCommand() const;
    // The command, a space and the first 20 hex digits of the hash.
    std::string ToText() const;

    // The type decides, then the hash as an unsigned 256-bit number.
    friend bool operator<(const CInv& a, const CInv& b)
    {
        return a.nType < b.nType || (a.nType == b.nType && a.hashItem < b.hashItem);
    }
};

// Peer address as exchanged in "addr" messages. Its form depends on the stream:
//   SERIAL_DISK:                              version (4), time (4), services (8), address (18)
//   version >= 31402 and no SERIAL_HASH:      time (4), services (8), address (18)
//   otherwise (version 209, or SERIAL_HASH):  services (8), address (18)
// where the address is 16 bytes and the port big-endian. The version written is the one handed to
// the writer; it is ignored when read. nLastAttempt is never serialized.
class CPeerAddress : public CService
{
public:
    uint64_t nServices;
    uint32_t nSeenTime;
    int64_t nLastAttempt;

    CPeerAddress() : CService() { SetDefaults(); }
    CPeerAddress(const CService& service, uint64_t nServicesIn) : CService(service)
    {
        SetDefaults();
        nServices = nServicesIn;
    }

    // Services 1, time 100000000, last attempt 0; the address is left alone.
    void SetDefaults()
    {
        nServices = 1;
        nSeenTime = 100000000;
        nLastAttempt = 0;
    }

    // clang-format off
    IMPLEMENT_SERIALIZE(
        if (fRead)
            SetDefaults();
        int nRecordVersion = nSerVersion;
        if (nSerType & SERIAL_DISK)
            READWRITE(nRecordVersion);
        if ((nSerType & SERIAL_DISK) || (nSerVersion >= 31402 && !(nSerType & SERIAL_HASH)))
            READWRITE(nSeenTime);
        READWRITE(nServices);
        READWRITE(*static_cast<CService*>(this));
    )
    // clang-format on
};

#endif // SOLVENAR_NET_PROTOCOL_H
