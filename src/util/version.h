#ifndef SOLVENAR_UTIL_VERSION_H
#define SOLVENAR_UTIL_VERSION_H

#include <string>
#include <vector>

// Packed as major * 1,000,000 + minor * 10,000 + revision * 100 + build.
static const int CLIENT_VERSION_NUMBER = 70100;
static const int PROTOCOL_VERSION_NUMBER = 60003;

extern const std::string ClientNameText;
extern const std::string ClientBuildText;
extern const std::string ClientBuildDateText;

std::string GetBuildVersionString();
// "major.minor.revision", with ".build" when build is not 0.
std::string FormatVersionNumber(int nVersion);
// "/name:version/", or "/name:version(c1; c2)/" with comments.
std::string FormatSubVersionString(const std::string& strName, int nVersion,
                                   const std::vector<std::string>& vComments);

#endif // SOLVENAR_UTIL_VERSION_H
