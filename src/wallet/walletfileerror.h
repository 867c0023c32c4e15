#ifndef SOLVENAR_WALLET_WALLETFILEERROR_H
#define SOLVENAR_WALLET_WALLETFILEERROR_H

#include "db/db.h"

#include <stdexcept>
#include <string>

// A change that the wallet file refused (a full disk, most often). what() names the operation for
// the log; UserText() says in words what failed and why, from the write failure the database
// noted last on the throwing thread.
class CWalletFileWriteError : public std::runtime_error
{
public:
    explicit CWalletFileWriteError(const std::string& strWhat)
        : std::runtime_error(strWhat), strReason(LastStorageWriteFailureText())
    {
    }

    // "the wallet file could not be written: no space left on device"
    std::string UserText() const { return "the wallet file could not be written: " + strReason; }

private:
    std::string strReason;
};

#endif // SOLVENAR_WALLET_WALLETFILEERROR_H
