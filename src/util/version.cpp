/*
 * Turns packed version numbers into text and wraps that text, with a name and optional comments,
 * into the slash-delimited subversion string.
 */
#include "util/version.h"

#include "util/strencodings.h"

const std::string ClientNameText("Wendrel");
// Fixed text, not derived from CLIENT_VERSION_NUMBER: changing one leaves the other as it was.
const std::string ClientBuildText("v0.7.1.0-unk-beta");
const std::string ClientBuildDateText;

std::string GetBuildVersionString()
{
    return ClientBuildText;
}

std::string FormatVersionNumber(int nVersion)
{
    int nMajor = nVersion / 1000000;
    int nMinor = (nVersion / 10000) % 100;
    int nRevision = (nVersion / 100) % 100;
    int nBuild = nVersion % 100;
    if (nBuild == 0) return FormatString("%d.%d.%d", nMajor, nMinor, nRevision);
    return FormatString("%d.%d.%d.%d", nMajor, nMinor, nRevision, nBuild);
}

std::string FormatSubVersionString(const std::string& strName, int nVersion,
                                   const std::vector<std::string>& vComments)
{
    std::string str = "/" + strName + ":" + FormatVersionNumber(nVersion);
    if (!vComments.empty()) {
        str += "(";
        for (size_t i = 0; i < vComments.size(); i++) {
            if (i > 0) str += "; ";
            str += vComments[i];
        }
        str += ")";
    }
    str += "/";
    return str;
}
