/*
 * Gives the two settings their storage and their initial values.
 */
#include "init/walletfees.h"

std::atomic<int64_t> nUserTxFee{0};
std::atomic<int64_t> nMinInputValue{DEFAULT_MIN_INPUT_VALUE};
