#ifndef SOLVENAR_WALLET_WALLETRECORDS_H
#define SOLVENAR_WALLET_WALLETRECORDS_H

// The values of the wallet file's records that are plain data: accounting entries, account records
// and the old form of a plain key (the key-pool entry is in keypoolentry.h). Each begins, outside
// hashing streams, with the stream version as an int32, which is written (70100 on disk) and read
// without a decision.

#include "key/key.h"
#include "serialize/serialize.h"
#include "util/lockedmemory.h"

#include <cstdint>
#include <string>
#include <vector>

// One movement of coins into (positive amount) or out of (negative) an account of the account
// feature. The account is part of the record's key, not of its value.
class CAccountEntry
{
public:
    std::string strAccount;
    // base units
    int64_t nCreditDebit;
    // seconds since 1970
    int64_t nTime;
    std::string strOtherAccount;
    std::string strComment;

    CAccountEntry() { SetNull(); }

    void SetNull()
    {
        nCreditDebit = 0;
        nTime = 0;
        strAccount.clear();
        strOtherAccount.clear();
        strComment.clear();
    }

    // clang-format off
    IMPLEMENT_SERIALIZE(
        if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion);
        READWRITE(nCreditDebit);
        READWRITE(nTime);
        READWRITE(strOtherAccount);
        READWRITE(strComment);
    )
    // clang-format on
};

// The "acc" record of an account: the key whose address is handed out for it.
class CAccountRecord
{
public:
    CPublicKey vchPubKey;

    CAccountRecord() { SetNull(); }
    void SetNull() { vchPubKey.clear(); }

    IMPLEMENT_SERIALIZE(if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion); READWRITE(vchPubKey);)
};

// The old record form of a plain private key ("wkey"), still accepted when a file holds it. Only
// its private key is used.
class CWalletKey
{
public:
    CPrivKey vchPrivKey;
    int64_t nTimeCreated;
    int64_t nTimeExpires;
    std::string strComment;

    CWalletKey() : nTimeCreated(0), nTimeExpires(0) {}

    // clang-format off
    IMPLEMENT_SERIALIZE(
        if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion);
        READWRITE(vchPrivKey);
        READWRITE(nTimeCreated);
        READWRITE(nTimeExpires);
        READWRITE(strComment);
    )
    // clang-format on
};

#endif // SOLVENAR_WALLET_WALLETRECORDS_H
