#ifndef SOLVENAR_INIT_OPTIONRULES_H
#define SOLVENAR_INIT_OPTIONRULES_H

#include <atomic>

// -server: the JSON-RPC server thread is started late in start-up.
extern std::atomic<bool> fRunRPCServer;

// The first step of start-up, before anything is opened. Fills in, in a fixed order, the options
// the user did not give from those the user gave (a given value is never overridden): -irc on;
// -listen on under -bind; -dnsseed and -listen off under -connect; -listen off under -proxy;
// -upnp and -discover off when not listening; -discover off under -externalip. Then copies the
// plain settings into their globals (test network, debug and log flags, database detach flag,
// -server, -timeout when 1 to 599999), appends the "/P2SH/" push to the coinbase flags, and parses
// -paytxfee (a fee above 25 coins is warned about) and -mininput.
//
// The options of the lower layers are read after this step, from the options as it leaves them
// (ReadLayerOptions).
//
// False after ReportInitError when an amount does not parse.
bool ApplyOptionRules();

#endif // SOLVENAR_INIT_OPTIONRULES_H
