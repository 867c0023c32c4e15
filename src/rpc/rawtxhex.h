#ifndef SOLVENAR_RPC_RAWTXHEX_H
#define SOLVENAR_RPC_RAWTXHEX_H

// The hex form of raw transactions: the network serialization (protocol version 60003) written as
// lower-case hex. Reading hex skips white space before each pair of digits and stops at the first
// character that does not continue a pair; the rest of the text is ignored.
//
// Two readers, on purpose: decoderawtransaction and sendrawtransaction read one transaction and
// ignore whatever follows it, while signrawtransaction reads transactions until the bytes are used
// up, so that trailing bytes are an error there.

#include "script/transaction.h"

#include <cstddef>
#include <string>
#include <vector>

// No transaction can be larger than a block, so the single reader converts at most this many
// bytes of hex: whatever lies beyond is trailing text in any case.
inline constexpr size_t MAX_RAW_TX_BYTES = MAX_BLOCK_SIZE;

// The signing reader takes several copies of one transaction; its text may hold at most this many
// bytes. Longer text is refused once one byte more has been converted.
inline constexpr size_t MAX_RAW_TX_VARIANT_BYTES = 4 * MAX_BLOCK_SIZE;

// The hex of the transaction's network serialization.
std::string TransactionToHex(const CTransaction& tx);

// The bytes of the hex text as HexToBytes reads them, but no more than nMaxBytes of them.
std::vector<unsigned char> HexToBytesBounded(const std::string& strHex, size_t nMaxBytes);

// Reads one transaction from the start of the hex text; bytes after it are ignored. False when
// the bytes end before the transaction does (or a count is too large).
bool DecodeTransactionHex(const std::string& strHex, CTransaction& txOut);

// Reads transactions one after another until every byte is used. False when a transaction is
// cut short (trailing bytes that are not a whole transaction included) or when the text holds
// more than MAX_RAW_TX_VARIANT_BYTES bytes; an empty text gives true and no transaction.
bool DecodeTransactionVariantsHex(const std::string& strHex, std::vector<CTransaction>& vTxOut);

#endif // SOLVENAR_RPC_RAWTXHEX_H
