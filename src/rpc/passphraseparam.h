#ifndef SOLVENAR_RPC_PASSPHRASEPARAM_H
#define SOLVENAR_RPC_PASSPHRASEPARAM_H

// Passphrase parameters of the encryption commands, and the wiping of the request texts that
// carried them.

#include "rpc/jsonvalue.h"
#include "util/lockedmemory.h"

// The text of a passphrase parameter copied into locked memory (100 characters reserved first, so
// that a usual passphrase never moves). Throws the accessor's type error for another type, and -8
// "Error: the passphrase contains a NUL character." for a text with a NUL byte in it: cutting it
// there would quietly set or test a shorter passphrase than the one the caller typed.
LockedString ReadPassphraseParam(const CJsonValue& value);

// Overwrites with zeros every text of the value, member names included, through every level of
// arrays and objects. The lengths stay; the value is only fit to be thrown away afterwards.
void WipeJsonTexts(CJsonValue& value);
void WipeJsonTexts(CJsonArray& values);

#endif // SOLVENAR_RPC_PASSPHRASEPARAM_H
