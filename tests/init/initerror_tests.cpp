/*
 * Checks how start-up errors reach the user: a slot on the message box signal records what would
 * be shown, and the tests compare it with what was reported. Errors collected for later are
 * checked as joined text only.
 */
#include "init/initerror.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

struct CShownBoxes
{
    std::vector<std::tuple<std::string, std::string, int>> vBoxes;
    // Declared after vBoxes, so it is destroyed first and the slot cannot write to a vector that
    // is gone.
    boost::signals2::scoped_connection conn;
    CShownBoxes()
    {
        conn = coreUISignals.ShowMessageBox.connect(
            [this](const std::string& strMessage, const std::string& strCaption, int nStyle) {
                vBoxes.emplace_back(strMessage, strCaption, nStyle);
            });
    }
};

} // namespace

TEST(InitError, ShowsTheMessageUnchangedInAModalBoxAndReturnsFalse)
{
    CShownBoxes shown;
    EXPECT_FALSE(ReportInitError("100% broken: %s"));
    ASSERT_EQ(shown.vBoxes.size(), 1u);
    EXPECT_EQ(shown.vBoxes[0], std::make_tuple(std::string("100% broken: %s"), std::string("Solvenar"), 0x40004));
}

TEST(InitError, FormatIsTranslatedBeforeTheArgumentGoesIn)
{
    CShownBoxes shown;
    boost::signals2::scoped_connection translate = coreUISignals.TranslateString.connect(
        [](const char* psz) -> std::string {
            // Matches the bare format only. Were the argument put in first, the text arriving here
            // would already hold it in place of %s and would come back untranslated.
            if (std::string(psz) == "Invalid -proxy address: '%s'") return "Bad proxy «%s»";
            return psz;
        });
    // An argument that looks like a translatable text stays as it is.
    EXPECT_FALSE(ReportInitErrorWith("Invalid -proxy address: '%s'", std::string("Invalid -proxy address: '%s'")));
    EXPECT_FALSE(ReportInitErrorWith("Unknown -socks proxy version requested: %i", 7));
    ASSERT_EQ(shown.vBoxes.size(), 2u);
    EXPECT_EQ(std::get<0>(shown.vBoxes[0]), "Bad proxy «Invalid -proxy address: '%s'»");
    EXPECT_EQ(std::get<0>(shown.vBoxes[1]), "Unknown -socks proxy version requested: 7");
}

TEST(InitError, CollectedErrorsKeepTheirOrderOneLineEach)
{
    CStartupErrors errors;
    EXPECT_TRUE(errors.Empty());
    errors.Add("Error loading blkindex.dat");
    errors.Add("Cannot downgrade wallet");
    EXPECT_FALSE(errors.Empty());
    // Each message ends with a line break, the last one too.
    EXPECT_EQ(errors.Text(), "Error loading blkindex.dat\nCannot downgrade wallet\n");
}
