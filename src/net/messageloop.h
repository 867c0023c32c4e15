// The message handler thread: one thread does all protocol work for all peers, in cycles; for each
// peer it frames and handles the received messages, then runs the sending pass. Between cycles it
// waits for work, at most MESSAGE_CYCLE_WAIT_MS.
#ifndef SOLVENAR_NET_MESSAGELOOP_H
#define SOLVENAR_NET_MESSAGELOOP_H

#include <chrono>

// Longest wait between two cycles of the message handler thread.
inline constexpr int MESSAGE_CYCLE_WAIT_MS = 100;

// One cycle over a snapshot of vNodes (each peer holding one more reference for the cycle): the
// receive side and the sending pass of every peer whose buffer lock can be taken without waiting,
// with one randomly drawn trickle peer. False when it stopped early because shutdown began (the
// references of the cycle are then kept). *pfWorkLeft, when given, tells whether a peer's pass
// stopped at a bound of its own with work left for the next cycle. A wake before the cycle began
// is used up by it.
bool RunMessageCycle(bool* pfWorkLeft = nullptr);

// Tells the message handler thread that there is work: a peer has new received bytes, or room in
// its send buffer for what waited. Any thread; a wake while no wait is going on ends the next one
// at once.
void WakeMessageHandler();

// Waits until WakeMessageHandler is called or the time is over, and uses the wake up; true when
// woken. Message handler thread (and tests).
bool WaitForMessageWork(std::chrono::milliseconds timeout);

// The body of the thread: cycles until shutdown begins, at once after a cycle that left work at a
// bound, else after waiting for work; a requested shutdown is passed on to the user interface
// after such a wait.
void RunMessageLoop();

// The thread entry ("talvern-msghand"); the argument is not used. Exceptions are reported and
// thrown on.
void ThreadMessageHandler(void* parg);

#endif // SOLVENAR_NET_MESSAGELOOP_H
