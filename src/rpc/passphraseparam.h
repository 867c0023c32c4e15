#ifndef SOLVENAR_RPC_PASSPHRASEPARAM_H
#define SOLVENAR_RPC_PASSPHRASEPARAM_H

// Passphrase parameters of the encryption commands. The request texts that carried them are wiped
// with WipeJsonTexts (rpc/jsonvalue.h).

#include "rpc/jsonvalue.h"
#include "util/lockedmemory.h"

// The text of a passphrase parameter copied into locked memory (100 characters reserved first, so
// that a usual passphrase never moves). Throws the accessor's type error for another type, and -8
// "Error: the passphrase contains a NUL character." for a text with a NUL byte in it: cutting it
// there would quietly set or test a shorter passphrase than the one the caller typed.
LockedString ReadPassphraseParam(const CJsonValue& value);

#endif // SOLVENAR_RPC_PASSPHRASEPARAM_H
