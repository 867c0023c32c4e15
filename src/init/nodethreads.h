#ifndef SOLVENAR_INIT_NODETHREADS_H
#define SOLVENAR_INIT_NODETHREADS_H

// Where start-up and shutdown meet the node's network threads and the JSON-RPC server thread.

#include "net/netaddress.h"

#include <string>

// Opens a listening socket on the address (the network's BindListenSocket). False with the text
// for the user in strError.
bool OpenListenSocket(const CService& addrBind, std::string& strError);

// Queues an address text for one connection to ask for addresses (AddOneShotDestination).
void QueueOneShotDestination(const std::string& strDest);

// Starts the node's network threads and the miners (ThreadStartNode, on a detached thread). False
// when the thread cannot be created (the network layer has logged the system's error code).
bool StartNetworkThreads(int& nError);

// Tells the network threads to end and waits for them, then writes the peers file (StopNode);
// nothing when they were never started. Then ends the JSON-RPC server thread. True when every
// thread that reads the network or the chain state has ended: the node's threads, the miners, the
// JSON-RPC listener and its connection threads; false when one may still run past its deadline.
bool StopNetworkThreads();

// Starts ThreadRPCServer on a detached thread; false, with the system's error code, when the
// thread cannot be created.
bool StartRPCServerThread(int& nError);

// Ends the JSON-RPC server and waits until its thread has returned; at once when it never started.
// True unless connection threads outlived the server's stop timeout (by default it has no limit).
bool StopRPCServerThread();

#endif // SOLVENAR_INIT_NODETHREADS_H
