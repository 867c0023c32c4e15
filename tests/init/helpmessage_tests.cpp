/*
 * Checks the help text whole against a stored copy, then its layout and its passage through the
 * translation signal, so a change of wording needs the stored text changed with it.
 */
#include "init/helpmessage.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadGolden()
{
    // Binary mode keeps the line ends as stored. A file that cannot be opened reads as an empty
    // string, which the test refuses before comparing.
    std::ifstream file(std::string(SOLVENAR_TEST_DATA_DIR) + "/init/helpmessage.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST(HelpMessage, EnglishTextEqualsTheGoldenTextByteForByte)
{
    const std::string strGolden = ReadGolden();
    ASSERT_FALSE(strGolden.empty());
    EXPECT_EQ(BuildHelpMessage(), strGolden);
}

TEST(HelpMessage, ShapeOfTheText)
{
    const std::string strText = BuildHelpMessage();
    EXPECT_EQ(strText.rfind("Options:\n", 0), 0u);
    EXPECT_EQ(strText.find("\n\n"), strText.find("\n\nSSL options:"));
    EXPECT_NE(strText.find("(default: same as -proxy)\n  -dns "), std::string::npos);
    // A name of 21 characters just fills the column: two spaces, the name, two spaces, then the
    // description at offset 25. The longer name below still keeps two spaces.
    EXPECT_NE(strText.find("  -maxreceivebuffer=<n>  Maximum"), std::string::npos);
    EXPECT_NE(strText.find("  -rpcsslcertificatechainfile=<file.cert>  Server"), std::string::npos);
    EXPECT_NE(strText.find("(%s in cmd is replaced by block hash)"), std::string::npos);
    const std::string strLast = "@STRENGTH)\n";
    EXPECT_EQ(strText.compare(strText.size() - strLast.size(), strLast.size(), strLast), 0);
}

TEST(HelpMessage, DescriptionsAndHeadersAreTranslatedButNeverTheOptions)
{
    boost::signals2::scoped_connection conn = coreUISignals.TranslateString.connect(
        [](const char* psz) -> std::string { return std::string("<") + psz + ">"; });
    const std::string strText = BuildHelpMessage();
    EXPECT_EQ(strText.rfind("<Options:>\n", 0), 0u);
    EXPECT_NE(strText.find("  -testnet               <Use the test network>\n"), std::string::npos);
    // The line break belongs to the translated string, so the slot's bracket comes before it.
    EXPECT_NE(strText.find("<\nSSL options: (see the Talvern Wiki for SSL setup instructions)>\n"), std::string::npos);
    EXPECT_EQ(strText.find("<-"), std::string::npos);
}
