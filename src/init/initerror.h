#ifndef SOLVENAR_INIT_INITERROR_H
#define SOLVENAR_INIT_INITERROR_H

#include <string>

// ShowMessageBox style of a start-up error (a modal box) and of the high-fee warning.
static const int INIT_ERROR_STYLE = 0x40004;
static const int INIT_WARNING_STYLE = 0x40104;

// Shows the message unchanged through the hub's ShowMessageBox, captioned with the translation of
// "Solvenar", as a modal box; logs nothing. Always returns false, which start-up then returns.
bool ReportInitError(const std::string& strMessage);

// The format translated first, then the argument put in: "report and stop" of one start-up step.
bool ReportInitErrorWith(const char* pszFormat, const std::string& strArgument);
bool ReportInitErrorWith(const char* pszFormat, int nArgument);

// The non-fatal errors of one start-up run, one translated line each, in the order found; shown
// together after "Done loading".
class CStartupErrors
{
public:
    // Appends the translation of the text and a line feed.
    void Add(const char* pszText);
    bool Empty() const { return strText.empty(); }
    const std::string& Text() const { return strText; }

private:
    std::string strText;
};

#endif // SOLVENAR_INIT_INITERROR_H
