#ifndef SOLVENAR_WALLET_KEYPOOLENTRY_H
#define SOLVENAR_WALLET_KEYPOOLENTRY_H

// The value of a ("pool", index) record: when a pool key was made and which key it is. The key
// itself lives in the wallet's key store; the entry only names it.

#include "key/key.h"
#include "serialize/serialize.h"
#include "util/time.h"

#include <cstdint>

class CKeyPoolEntry
{
public:
    // Seconds since 1970 when the entry was built.
    int64_t nCreatedTime;
    CPublicKey vchPubKey;

    CKeyPoolEntry() : nCreatedTime(GetUnixTime()) {}
    explicit CKeyPoolEntry(const CPublicKey& vchPubKeyIn)
        : nCreatedTime(GetUnixTime()), vchPubKey(vchPubKeyIn)
    {
    }

    // The stream version as a 4-byte number (not when hashing; discarded when read), the time, the
    // public key.
    IMPLEMENT_SERIALIZE(if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion); READWRITE(nCreatedTime);
                        READWRITE(vchPubKey);)
};

#endif // SOLVENAR_WALLET_KEYPOOLENTRY_H
