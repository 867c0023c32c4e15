#include "util/classiclocale.h"

namespace {

// Made once and kept for the life of the process (a locale object in use must not be freed).
// Null only when the C library cannot make one, and then the scope changes nothing.
locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

CClassicLocaleScope::CClassicLocaleScope()
    : localePrevious(ClassicLocale() ? uselocale(ClassicLocale()) : static_cast<locale_t>(nullptr))
{
}

CClassicLocaleScope::~CClassicLocaleScope()
{
    if (localePrevious) uselocale(localePrevious);
}
