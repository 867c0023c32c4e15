#ifndef SOLVENAR_UTIL_UISIGNALS_H
#define SOLVENAR_UTIL_UISIGNALS_H

#include <boost/signals2/last_value.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

// Bit of the ShowMessageBox style asking for a modal box.
static const int MSGBOX_MODAL = 0x40000;
// Bit of the ShowMessageBox style saying that the message holds a secret (a suggested password):
// it is shown to the user and never written to the debug log.
static const int MSGBOX_SECRET = 0x1000000;

// The hub through which the core asks and tells the user interface.
class CCoreUISignals
{
public:
    boost::signals2::signal<void(const std::string& message, const std::string& caption, int style)>
        ShowMessageBox;
    // Emitting it without a handler throws boost::signals2::no_slots_error.
    boost::signals2::signal<bool(int64_t nFee, const std::string& caption), boost::signals2::last_value<bool>>
        AskFeeApproval;
    boost::signals2::signal<void(const std::string& uri)> HandlePaymentURI;
    boost::signals2::signal<void(const std::string& message)> ShowInitMessage;
    boost::signals2::signal<void()> RequestQuit;
    boost::signals2::signal<std::string(const char* psz), boost::signals2::optional_last_value<std::string>>
        TranslateString;
    boost::signals2::signal<void()> NotifyBlocksUpdated;
    boost::signals2::signal<void(int nConnections)> NotifyConnectionCountChanged;
};

extern CCoreUISignals coreUISignals;

// The translation of a user-visible text, or the text itself when nobody translates it.
std::string TranslateText(const char* psz);

// Handlers of a front end without a graphical interface.
void ConsoleMessageBox(const std::string& message, const std::string& caption, int style);
bool ConsoleAskFee(int64_t nFee, const std::string& caption);
// Connects ConsoleMessageBox to ShowMessageBox and ConsoleAskFee to AskFeeApproval.
void ConnectConsoleHandlers();

#endif // SOLVENAR_UTIL_UISIGNALS_H
