#ifndef SOLVENAR_QT_MINERCONTROL_H
#define SOLVENAR_QT_MINERCONTROL_H

// The built-in miner as the client model sees it: its generate state, its switch and its hash
// meter. These forward to the mining layer once its miner threads exist; until then the state is
// kept here and no thread runs.

#include <cstdint>


// Whether the node's miner is switched on now.
bool GetMinerGenerateState();
// Switches the node's miner threads on or off, mining for the main wallet.
void SetMinerGenerateState(bool fGenerate);
// The meter's last measured hashes per second, and the start of its current measurement in
// milliseconds since 1970 (0 while none runs).
double GetMinerHashMeterRate();
int64_t GetMinerHashMeterStartMillis();

#endif // SOLVENAR_QT_MINERCONTROL_H
