// The message handler thread: one thread does all protocol work for all peers, in cycles of about
// 100 ms; for each peer it frames and handles the received messages, then runs the sending pass.
#ifndef SOLVENAR_NET_MESSAGELOOP_H
#define SOLVENAR_NET_MESSAGELOOP_H

// One cycle over a snapshot of vNodes (each peer holding one more reference for the cycle): the
// receive side and the sending pass of every peer whose buffer lock can be taken without waiting,
// with one randomly drawn trickle peer. False when it stopped early because shutdown began (the
// references of the cycle are then kept).
bool RunMessageCycle();

// The body of the thread: cycles with 100 ms sleeps until shutdown begins; a requested shutdown
// is passed on to the user interface after a sleep.
void RunMessageLoop();

// The thread entry ("talvern-msghand"); the argument is not used. Exceptions are reported and
// thrown on.
void ThreadMessageHandler(void* parg);

#endif // SOLVENAR_NET_MESSAGELOOP_H
