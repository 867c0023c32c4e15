// A comma-decimal locale for the test process, as the window sets the user's locale: de_DE.UTF-8
// (scripts/setup-deps.sh generates it), where printf("%.1f", 1.5) gives "1,5", strtod("1.5") 1
// and strftime("%x") "01.01.70".
#ifndef SOLVENAR_TESTS_COMMON_COMMALOCALE_H
#define SOLVENAR_TESTS_COMMON_COMMALOCALE_H

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Sets the locale of the whole process for its lifetime and puts back the classic "C" locale
// afterwards. Fails the test when the locale is not installed.
class CCommaLocale
{
public:
    CCommaLocale()
    {
        fSet = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        EXPECT_TRUE(fSet) << "the locale de_DE.UTF-8 is not installed (scripts/setup-deps.sh generates it)";
        if (fSet) {
            EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
        }
    }
    ~CCommaLocale() { std::setlocale(LC_ALL, "C"); }
    CCommaLocale(const CCommaLocale&) = delete;
    CCommaLocale& operator=(const CCommaLocale&) = delete;

    bool fSet = false;
};

#endif // SOLVENAR_TESTS_COMMON_COMMALOCALE_H
