#ifndef SOLVENAR_WALLET_CHANGETYPE_H
#define SOLVENAR_WALLET_CHANGETYPE_H

// What a wallet notification reports about an entry.
enum ChangeType {
    CT_NEW = 0,
    CT_UPDATED = 1,
    CT_DELETED = 2,
};

#endif // SOLVENAR_WALLET_CHANGETYPE_H
