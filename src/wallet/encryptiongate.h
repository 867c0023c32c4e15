#ifndef SOLVENAR_WALLET_ENCRYPTIONGATE_H
#define SOLVENAR_WALLET_ENCRYPTIONGATE_H

// The gate between wallet encryptions and the shutdown. An encryption cut short by the end of the
// process leaves plain keys on disk until the next start finishes its rewrite, so the shutdown
// lets a running one finish (its reply included) before it stops anything, and no new one starts
// once the shutdown has begun.

// The wallet record that an encryption's transaction writes with the encrypted keys and that is
// erased once no plain key is left in the file or the log: a start that finds it finishes the
// rewrite that a killed process did not (CWallet::FinishEncryptionRewrite).
inline constexpr const char* PENDING_REWRITE_RECORD = "pendingrewrite";

// Held by an encryption for its whole run. Admitted() is false once the gate has been closed: the
// encryption must then not start. Thread-safe.
class CEncryptionPass
{
public:
    CEncryptionPass();
    ~CEncryptionPass();
    CEncryptionPass(const CEncryptionPass&) = delete;
    CEncryptionPass& operator=(const CEncryptionPass&) = delete;

    bool Admitted() const { return fAdmitted; }

private:
    bool fAdmitted;
};

// Closes the gate for good and waits until every admitted encryption has ended. Returns whether
// one was running (it had to wait). Thread-safe; must not be called by an encryption itself.
bool CloseEncryptionGate();

#endif // SOLVENAR_WALLET_ENCRYPTIONGATE_H
