#ifndef SOLVENAR_QT_CORESIGNALHANDLERS_H
#define SOLVENAR_QT_CORESIGNALHANDLERS_H

// The graphical program's answers to the core's hub coreUISignals: show a message, approve a fee,
// open a payment URI, show a start-up message, quit, translate a text.
//
// The hub emits from any thread. The handlers reach the main window only by calling its slots
// "error", "askFee" and "handleURI" by name on the GUI thread: directly when they run there, else
// queued. A caller that needs an answer or must wait for the user (a modal message, the fee
// question, a URI) waits until the slot has run; it stops waiting when the window is released
// meanwhile and then takes the answer for "no window". Without a window messages go to the debug
// log and to standard error, fees are refused and URIs dropped.

#include <cstdint>
#include <string>

class QObject;
class QSplashScreen;

// Fees strictly below one coin are paid without asking.
inline constexpr int64_t FEE_APPROVAL_LIMIT = 100000000;

// The window that the handlers talk to, or none. Call on the GUI thread. Setting none releases
// every caller still waiting for the window; the window itself may be deleted once this returns.
void SetMainWindow(QObject* pWindow);
bool HasMainWindow();
// The splash screen that shows the start-up messages, or none.
void SetSplashScreen(QSplashScreen* pSplash);

// Connects the six handlers, in the order above, at the end of their signals' handler lists.
void ConnectCoreSignalHandlers();

// Whether a quit was asked for (SIGTERM, the JSON-RPC stop, a full disk). Any thread.
bool QuitRequested();
// Marks the program's own event loop as running (true just before QApplication::exec, false
// after it). Before it runs, a quit request cannot end a loop that is not there: it ends the
// local loops of the boxes that start-up shows instead (and any box opened after it returns at
// once), and the program checks QuitRequested before it enters the loop.
void SetMainEventLoopRunning(bool fRunning);

void OnShowMessageBox(const std::string& message, const std::string& caption, int style);
bool OnAskFeeApproval(int64_t nFee, const std::string& caption);
void OnHandlePaymentURI(const std::string& strURI);
void OnShowInitMessage(const std::string& message);
void OnRequestQuit();
std::string OnTranslateString(const char* psz);

#endif // SOLVENAR_QT_CORESIGNALHANDLERS_H
