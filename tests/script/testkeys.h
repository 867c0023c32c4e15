#ifndef SOLVENAR_TESTS_SCRIPT_TESTKEYS_H
#define SOLVENAR_TESTS_SCRIPT_TESTKEYS_H

// Keys for the script and key-store tests.

#include "key/key.h"

namespace testkeys {

// A fresh random key.
inline CKey NewKey(bool fCompressed)
{
    CKey key;
    key.MakeNewKey(fCompressed);
    return key;
}

// A key made from a fixed secret (0x5a, zeros, then the seed), so that tests are repeatable.
inline CKey FixedKey(unsigned char nSeed, bool fCompressed)
{
    CKeySecret vchSecret(32, 0);
    vchSecret[0] = 0x5a;
    vchSecret[31] = nSeed;
    CKey key;
    key.SetSecret(vchSecret, fCompressed);
    return key;
}

// The identifier of a key's public key, in the key's form.
inline CKeyID IdOf(const CKey& key)
{
    return GetKeyID(key.GetPubKey());
}

} // namespace testkeys

#endif // SOLVENAR_TESTS_SCRIPT_TESTKEYS_H
