#include "rpc/walletencryptioncommands.h"

#include "rpc/messages.h"
#include "rpc/passphraseparam.h"
#include "rpc/walletaccounts.h"
#include "rpc/walletrelock.h"
#include "rpc/walletunlocktime.h"
#include "util/args.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"

#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

bool IsMainWalletEncrypted()
{
    return pwalletMain && pwalletMain->IsEncrypted();
}

} // namespace

CJsonValue encryptwallet(const CJsonArray& params, bool fHelp)
{
    if (!pwalletMain || pwalletMain->IsEncrypted()) {
        if (fHelp) return true;
        if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");
        throw MakeRPCError(RPC_WALLET_WRONG_ENC_STATE, walleterror::ENCRYPTED_ENCRYPTWALLET);
    }
    const char* pszHelp = "encryptwallet <passphrase>\n"
                          "Encrypts the wallet with <passphrase>.";
    if (fHelp || params.size() != 1) throw std::runtime_error(pszHelp);

    LockedString strWalletPass = ReadPassphraseParam(params[0]);
    if (strWalletPass.empty()) throw std::runtime_error(pszHelp);

    std::string strFileError;
    if (!pwalletMain->EncryptWithPassphrase(strWalletPass, &strFileError))
        throw MakeRPCError(RPC_WALLET_ENCRYPTION_FAILED, walleterror::ENCRYPTION_FAILED);
    // Encrypted, but the file could not take the rest (a full disk): the caller hears of it, and
    // the node stays up; the next start finishes the rewrite.
    if (!strFileError.empty())
        throw MakeRPCError(RPC_WALLET_ERROR, "Error: the wallet was encrypted, but " + strFileError);

    // The keys that were in the clear may still sit in freed memory and the database's pages:
    // only a fresh process runs with the encrypted wallet alone.
    RequestShutdown();
    return "wallet encrypted; Solvenar server stopping, restart to run with encrypted wallet";
}

CJsonValue walletpassphrase(const CJsonArray& params, bool fHelp)
{
    if (!IsMainWalletEncrypted()) {
        if (fHelp) return true;
        throw MakeRPCError(RPC_WALLET_WRONG_ENC_STATE, walleterror::UNENCRYPTED_WALLETPASSPHRASE);
    }
    const char* pszHelp = "walletpassphrase <passphrase> <timeout>\n"
                          "Stores the wallet decryption key in memory for <timeout> seconds.";
    if (fHelp || params.size() != 2) throw std::runtime_error(pszHelp);

    if (!IsMainWalletLocked()) throw MakeRPCError(RPC_WALLET_ALREADY_UNLOCKED, walleterror::ALREADY_UNLOCKED);

    LockedString strWalletPass = ReadPassphraseParam(params[0]);
    if (strWalletPass.empty()) throw std::runtime_error(pszHelp);
    // Read (and type-tested) before the wallet is opened, so no parameter fault leaves it open.
    const int64_t nSeconds = params[1].GetInt64();

    if (!pwalletMain->UnlockWithPassphrase(strWalletPass))
        throw MakeRPCError(RPC_WALLET_PASSPHRASE_INCORRECT, walleterror::PASSPHRASE_INCORRECT);

    // The pool fills once this call has released cs_wallet; a missing top-up only means fewer
    // keys in the pool.
    StartWalletHelperThread([pwallet = pwalletMain] { ThreadKeyPoolTopUp(pwallet); });

    auto request = std::make_unique<CRelockRequest>(CRelockRequest{pwalletMain, nSeconds});
    if (!StartWalletHelperThread([prequest = request.get()] { ThreadWalletRelock(prequest); })) {
        // Nothing would ever lock the wallet again: refuse the unlock instead.
        LOCK(cs_nWalletUnlockTime);
        pwalletMain->Lock();
        throw MakeRPCError(RPC_WALLET_ERROR, "Error: could not start the thread that locks the wallet again; "
                                             "the wallet stays locked.");
    }
    request.release(); // the thread owns it now
    return CJsonValue();
}

CJsonValue walletpassphrasechange(const CJsonArray& params, bool fHelp)
{
    if (!IsMainWalletEncrypted()) {
        if (fHelp) return true;
        throw MakeRPCError(RPC_WALLET_WRONG_ENC_STATE, walleterror::UNENCRYPTED_WALLETPASSPHRASECHANGE);
    }
    const char* pszHelp = "walletpassphrasechange <oldpassphrase> <newpassphrase>\n"
                          "Changes the wallet passphrase from <oldpassphrase> to <newpassphrase>.";
    if (fHelp || params.size() != 2) throw std::runtime_error(pszHelp);

    LockedString strOldWalletPass = ReadPassphraseParam(params[0]);
    LockedString strNewWalletPass = ReadPassphraseParam(params[1]);
    if (strOldWalletPass.empty() || strNewWalletPass.empty()) throw std::runtime_error(pszHelp);

    if (!pwalletMain->ChangePassphrase(strOldWalletPass, strNewWalletPass))
        throw MakeRPCError(RPC_WALLET_PASSPHRASE_INCORRECT, walleterror::PASSPHRASE_INCORRECT);
    return CJsonValue();
}

CJsonValue walletlock(const CJsonArray& params, bool fHelp)
{
    if (!IsMainWalletEncrypted()) {
        if (fHelp) return true;
        throw MakeRPCError(RPC_WALLET_WRONG_ENC_STATE, walleterror::UNENCRYPTED_WALLETLOCK);
    }
    if (fHelp || !params.empty())
        throw std::runtime_error(
            "walletlock\n"
            "Removes the wallet encryption key from memory, locking the wallet.\n"
            "After calling this method, you will need to call walletpassphrase again\n"
            "before being able to call any methods which require the wallet to be unlocked.");

    LOCK(cs_nWalletUnlockTime);
    pwalletMain->Lock();
    // A waiting relock thread finds no deadline when it wakes and ends without locking again.
    nWalletUnlockTime = 0;
    return CJsonValue();
}

CJsonValue keypoolrefill(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error(std::string("keypoolrefill\n"
                                             "Fills the keypool.") +
                                 (pwalletMain ? PassphraseHelpSuffix() : std::string()));
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");

    RequireUnlockedWallet();
    pwalletMain->TopUpKeyPool();
    if (static_cast<int64_t>(pwalletMain->setKeyPool.size()) < GetArgInt64("-keypool", 100))
        throw MakeRPCError(RPC_WALLET_ERROR, walleterror::KEYPOOL_REFRESH_FAILED);
    return CJsonValue();
}

CJsonValue backupwallet(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error(
            "backupwallet <destination>\n"
            "Safely copies wallet.dat to destination, which can be a directory or a path "
            "with filename.");
    const std::string& strDest = params[0].GetStr();
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");
    // A copy that did not happen (the destination exists, cannot be written, or shutdown began
    // while the file was in use) must not pass for a backup.
    if (!BackupWalletFile(*pwalletMain, strDest))
        throw MakeRPCError(RPC_WALLET_ERROR, "Error: Wallet backup failed!");
    return CJsonValue();
}
