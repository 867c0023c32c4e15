/*
 * Defines the shared signal hub, the text lookup that asks it for a translation, and console
 * handlers that receive nothing until ConnectConsoleHandlers attaches them.
 */
#include "util/uisignals.h"

#include "util/log.h"

#include <cstdio>

CCoreUISignals coreUISignals;

std::string TranslateText(const char* psz)
{
    boost::optional<std::string> strTranslated = coreUISignals.TranslateString(psz);
    if (strTranslated) return *strTranslated;
    return psz;
}

void ConsoleMessageBox(const std::string& message, const std::string& caption, int style)
{
    if (!(style & MSGBOX_SECRET)) WriteDebugLog("%s: %s\n", caption.c_str(), message.c_str());
    fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
}

bool ConsoleAskFee(int64_t nFee, const std::string& caption)
{
    (void)nFee;
    (void)caption;
    return true;
}

void ConnectConsoleHandlers()
{
    // A second call would connect both handlers again, and each message would then be printed
    // twice.
    coreUISignals.ShowMessageBox.connect(ConsoleMessageBox);
    coreUISignals.AskFeeApproval.connect(ConsoleAskFee);
}
