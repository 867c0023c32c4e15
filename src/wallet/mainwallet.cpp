/*
 * Defines the global main-wallet handle, which starts out null.
 */
#include "wallet/mainwallet.h"

CWallet* pwalletMain = nullptr;
