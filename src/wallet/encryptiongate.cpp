/*
 * Counts running encryptions under one mutex, so a pass is either counted before the gate closes,
 * and waited for, or refused.
 */
#include "wallet/encryptiongate.h"

#include <condition_variable>
#include <mutex>

namespace {

struct CGate
{
    std::mutex mutex;
    std::condition_variable condEnded;
    int nRunning = 0;  // guarded by mutex
    bool fClosed = false; // guarded by mutex
};

CGate& Gate()
{
    static CGate gate;
    return gate;
}

} // namespace

CEncryptionPass::CEncryptionPass()
{
    CGate& gate = Gate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    fAdmitted = !gate.fClosed;
    if (fAdmitted) gate.nRunning++;
}

CEncryptionPass::~CEncryptionPass()
{
    // A refused pass was never counted; lowering nRunning for it would upset the count that
    // CloseEncryptionGate waits on.
    if (!fAdmitted) return;
    CGate& gate = Gate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.nRunning--;
    gate.condEnded.notify_all();
}

bool CloseEncryptionGate()
{
    CGate& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.fClosed = true;
    const bool fWaited = gate.nRunning > 0;
    // Waiting releases the mutex, which the destructors need to bring the count to 0.
    gate.condEnded.wait(lock, [&] { return gate.nRunning == 0; });
    return fWaited;
}
