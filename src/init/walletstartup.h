#ifndef SOLVENAR_INIT_WALLETSTARTUP_H
#define SOLVENAR_INIT_WALLETSTARTUP_H

#include "chain/chainstate.h"
#include "init/initerror.h"

class CBlockIndexEntry;
class CChainLocator;

// Highest wallet version this client allows an upgraded wallet to reach.
inline constexpr int WALLET_UPGRADE_LIMIT = 70100;

// The wallet step of start-up: creates the main wallet (init/mainwallet.h) on "wallet.dat" and loads it; upgrades it when
// asked (or on a first run); gives a new wallet its default key; registers it with the chain;
// rescans from the "bestblock" locator (or the genesis block under -rescan) when it is behind.
//
// A wallet that loads as corrupt, as written by a newer version or with another load error is
// neither upgraded nor registered nor rescanned, and nothing is written to its file: start-up
// stops with every error collected so far, as it does for a wallet that had to be rewritten.
// False after ReportInitError; other problems are collected in errors.
bool LoadWalletStep(CStartupErrors& errors);

// Where a rescan starts for a wallet whose "bestblock" record holds the locator: the first of its
// hashes that is on the best chain, else the genesis block. Needs cs_main.
const CBlockIndexEntry* FindRescanStart(const CChainLocator& locator) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_INIT_WALLETSTARTUP_H
