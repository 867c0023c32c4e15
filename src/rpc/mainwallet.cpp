/*
 * Defines the main wallet pointer, which is null until start-up sets it.
 */
#include "rpc/mainwallet.h"

CWallet* pwalletMain = nullptr;
