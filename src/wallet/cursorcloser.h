#ifndef SOLVENAR_WALLET_CURSORCLOSER_H
#define SOLVENAR_WALLET_CURSORCLOSER_H

#include <db_cxx.h>

// Closes a database cursor however the scope is left, also by an exception.
class CCursorCloser
{
public:
    explicit CCursorCloser(Dbc* pcursorIn) : pcursor(pcursorIn) {}
    ~CCursorCloser() { pcursor->close(); }
    CCursorCloser(const CCursorCloser&) = delete;
    CCursorCloser& operator=(const CCursorCloser&) = delete;

private:
    Dbc* pcursor;
};

#endif // SOLVENAR_WALLET_CURSORCLOSER_H
