#ifndef SOLVENAR_WALLET_WALLETVERSION_H
#define SOLVENAR_WALLET_WALLETVERSION_H

// Wallet versions: the lowest client version that can read a wallet file. (What loading a wallet
// file gives, WalletLoadResult, is in walletdb.h.)

// A plain int everywhere; these name the levels that carry a rule.
enum WalletVersionLevel {
    // Both version members of a new wallet start here.
    VERSION_BASE = 10500,
    // Encryption raises the wallet to at least this version; from here on the "addrIncoming"
    // setting is written; the loader raises a wallet with an encrypted key to it.
    VERSION_ENCRYPTION = 40000,
    // New keys are compressed when the allowed maximum reaches this version.
    VERSION_COMPRESSED_KEYS = 60000,
    VERSION_NEWEST = VERSION_COMPRESSED_KEYS,
};

#endif // SOLVENAR_WALLET_WALLETVERSION_H
