#ifndef SOLVENAR_RPC_WALLETACCOUNTS_H
#define SOLVENAR_RPC_WALLETACCOUNTS_H

// What every wallet command shares: the account-name check, the receiving address of an account,
// the unlock test of the commands that need private keys, the line that the help texts of the
// spending commands gain on an encrypted wallet, and the messages of the wallet error codes.
//
// All of it acts on pwalletMain (wallet/mainwallet.h) and runs inside a command handler, with
// cs_main and then pwalletMain->cs_wallet held by the dispatcher.

#include "rpc/jsonvalue.h"
#include "script/base58.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <string>

// The messages of the wallet commands' error codes (codes in rpc/messages.h). Clients parse them:
// the words are exact.
namespace walleterror {
// -3 RPC_TYPE_ERROR
inline constexpr const char* INVALID_AMOUNT = "Invalid amount";
// -4 RPC_WALLET_ERROR
inline constexpr const char* KEYPOOL_REFRESH_FAILED = "Error refreshing keypool.";
inline constexpr const char* TRANSACTION_CREATION_FAILED = "Transaction creation failed";
inline constexpr const char* TRANSACTION_TOO_LARGE = "Transaction too large";
inline constexpr const char* TRANSACTION_COMMIT_FAILED = "Transaction commit failed";
inline constexpr const char* TRANSACTION_NOT_WRITTEN = "Error: The transaction could not be written to the wallet file.";
// -5 RPC_INVALID_ADDRESS_OR_KEY; the sendmany form is followed by the address text
inline constexpr const char* INVALID_ADDRESS = "Invalid Solvenar address";
inline constexpr const char* INVALID_ADDRESS_PREFIX = "Invalid Solvenar address:";
// -6 RPC_WALLET_INSUFFICIENT_FUNDS
inline constexpr const char* ACCOUNT_INSUFFICIENT_FUNDS = "Account has insufficient funds";
inline constexpr const char* INSUFFICIENT_FUNDS = "Insufficient funds";
// -8 RPC_INVALID_PARAMETER, followed by the address text
inline constexpr const char* DUPLICATED_ADDRESS_PREFIX = "Invalid parameter, duplicated address: ";
// -11 RPC_WALLET_INVALID_ACCOUNT_NAME
inline constexpr const char* INVALID_ACCOUNT_NAME = "Invalid account name";
// -12 RPC_WALLET_KEYPOOL_RAN_OUT
inline constexpr const char* KEYPOOL_RAN_OUT = "Error: Keypool ran out, please call keypoolrefill first";
// -13 RPC_WALLET_UNLOCK_NEEDED
inline constexpr const char* UNLOCK_NEEDED = "Error: Please enter the wallet passphrase with walletpassphrase first.";
// -14 RPC_WALLET_PASSPHRASE_INCORRECT
inline constexpr const char* PASSPHRASE_INCORRECT = "Error: The wallet passphrase entered was incorrect.";
// -15 RPC_WALLET_WRONG_ENC_STATE
inline constexpr const char* UNENCRYPTED_WALLETLOCK =
    "Error: running with an unencrypted wallet, but walletlock was called.";
inline constexpr const char* UNENCRYPTED_WALLETPASSPHRASE =
    "Error: running with an unencrypted wallet, but walletpassphrase was called.";
inline constexpr const char* UNENCRYPTED_WALLETPASSPHRASECHANGE =
    "Error: running with an unencrypted wallet, but walletpassphrasechange was called.";
inline constexpr const char* ENCRYPTED_ENCRYPTWALLET = "Error: running with an encrypted wallet, but encryptwallet was called.";
// -16 RPC_WALLET_ENCRYPTION_FAILED
inline constexpr const char* ENCRYPTION_FAILED = "Error: Failed to encrypt the wallet.";
// -17 RPC_WALLET_ALREADY_UNLOCKED
inline constexpr const char* ALREADY_UNLOCKED = "Error: Wallet is already unlocked.";
// -20 RPC_DATABASE_ERROR
inline constexpr const char* DATABASE_ERROR = "database error";
} // namespace walleterror

// The account name of a JSON text parameter, unchanged (the empty text is the default account).
// Throws the accessor's type error for another type, and -11 "Invalid account name" for exactly
// "*", which stands for every account in the listings and names none.
std::string ParseAccountName(const CJsonValue& value);

// The key-hash address the account currently receives on. The account's key ("acc" record) is
// kept while it is valid and no output of any wallet transaction pays its pay-to-key-hash
// script; otherwise, or when fForceNew is set, a key is taken out of the pool for good (default
// key not reused), labelled with the account in the address book and written as the account's
// record. Throws -12 when no key can be had (pool empty, wallet locked); nothing is written then.
CBase58Address GetAccountReceiveAddress(const std::string& strAccount, bool fForceNew)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

// Throws -13 "Error: Please enter the wallet passphrase with walletpassphrase first." while the
// wallet is encrypted and locked; returns otherwise.
void RequireUnlockedWallet();

// "\nrequires wallet passphrase to be set with walletpassphrase first" while the wallet is
// encrypted (locked or not), else the empty text: the spending commands end their help with it.
std::string PassphraseHelpSuffix();

// Whether the wallet is encrypted and holds no master key material (tested under cs_KeyStore).
bool IsMainWalletLocked();

#endif // SOLVENAR_RPC_WALLETACCOUNTS_H
