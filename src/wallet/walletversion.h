#ifndef SOLVENAR_WALLET_WALLETVERSION_H
#define SOLVENAR_WALLET_WALLETVERSION_H

// Wallet versions (the lowest client version that can read a wallet file) and the results of
// loading a wallet file.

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

// What loading the wallet file gives. Any other value is a failure without further detail.
enum WalletLoadResult {
    LOAD_OK = 0,
    // A record cannot be read or fails its check, or the cursor fails.
    LOAD_CORRUPT = 1,
    // The "minversion" record is above this client's version.
    LOAD_TOO_NEW = 2,
    // The file must be rewritten without its key-pool records.
    LOAD_NEEDS_REWRITE = 4,
};

#endif // SOLVENAR_WALLET_WALLETVERSION_H
