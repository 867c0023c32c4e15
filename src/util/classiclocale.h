#ifndef SOLVENAR_UTIL_CLASSICLOCALE_H
#define SOLVENAR_UTIL_CLASSICLOCALE_H

// The C library's printf and strftime families follow the locale, and the window sets the user's
// one (where the decimal mark may be a comma and dates read "27.12.26"). Text that is logged,
// stored or sent is formatted inside this scope, which gives the calling thread the classic "C"
// locale for its lifetime and restores the thread's previous locale afterwards.

#include <locale.h>

class CClassicLocaleScope
{
public:
    CClassicLocaleScope();
    ~CClassicLocaleScope();
    CClassicLocaleScope(const CClassicLocaleScope&) = delete;
    CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

private:
    locale_t localePrevious;
};

#endif // SOLVENAR_UTIL_CLASSICLOCALE_H
