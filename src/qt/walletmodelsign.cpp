// Message signing through the wallet model.
#include "qt/walletmodel.h"

#include "key/key.h"
#include "rpc/messagesign.h"
#include "util/strencodings.h"
#include "util/sync.h"
#include "wallet/wallet.h"

#include <string>
#include <vector>

WalletModel::SignMessageReturn WalletModel::signMessage(const CKeyID& keyID, const QString& message)
{
    SignMessageReturn result;
    // No wallet to sign with is reported like a wallet that stays locked.
    if (!wallet) return result;
    // Lives until the function returns, so a wallet unlocked for this call is locked again on each
    // path below, after the signature has been made. The early returns keep the result's initial
    // SignUnlockCanceled.
    UnlockContext ctx(requestUnlock());
    if (!ctx.isValid()) return result;

    CKey key;
    bool fFound;
    {
        // Only the lookup needs the lock; signing works on the local key.
        LOCK(wallet->cs_wallet);
        fFound = wallet->LookupKey(keyID, key);
    }
    if (!fFound) {
        result.status = SignKeyNotAvailable;
        return result;
    }

    std::vector<unsigned char> vchSig;
    if (!key.SignCompact(SignedMessageHash(message.toUtf8().toStdString()), vchSig)) {
        result.status = SignFailed;
        return result;
    }
    result.status = SignOK;
    // The 65 bytes become 88 characters: 22 groups of four, the last one padded.
    result.signature = QString::fromStdString(BytesToBase64(vchSig.data(), vchSig.size()));
    return result;
}
