/*
 * Shows start-up errors in a message box, or collects them as lines for one later box.
 */
#include "init/initerror.h"

#include "util/strencodings.h"
#include "util/uisignals.h"

bool ReportInitError(const std::string& strMessage)
{
    coreUISignals.ShowMessageBox(strMessage, TranslateText("Solvenar"), INIT_ERROR_STYLE);
    return false;
}

bool ReportInitErrorWith(const char* pszFormat, const std::string& strArgument)
{
    // The fixed format is translated before the argument goes in, so a translation must keep the
    // same placeholder.
    return ReportInitError(FormatString(TranslateText(pszFormat).c_str(), strArgument.c_str()));
}

bool ReportInitErrorWith(const char* pszFormat, int nArgument)
{
    return ReportInitError(FormatString(TranslateText(pszFormat).c_str(), nArgument));
}

void CStartupErrors::Add(const char* pszText)
{
    strText += TranslateText(pszText);
    strText += "\n";
}
