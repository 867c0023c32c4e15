/*
 * Turns argv and the configuration file into two maps keyed by option name, and answers typed
 * lookups from the single-value one. On the command line the last repeat of an option wins, while
 * a configuration line is stored only when its key is absent, so a file loaded afterwards into the
 * same maps cannot override the command line. ParseCommandLine empties both maps and therefore has
 * to run before LoadConfigFile. Parsing takes no lock; the getters and setters hold cs_args.
 */
#include "util/args.h"

#include "util/datadir.h"
#include "util/sync.h"

#include <boost/program_options/detail/config_file.hpp>

#include <cstdlib>
#include <fstream>
#include <set>

namespace fs = boost::filesystem;

std::map<std::string, std::string> mapArgValues;
std::map<std::string, std::vector<std::string>> mapArgMultiValues;

namespace {

// Guards the single values against a change while threads run (see args.h).
CRecursiveMutex cs_args;

// strtoll with base 10: white space, a sign, digits up to the first non-digit; saturates.
int64_t ReadInt64(const std::string& str)
{
    return strtoll(str.c_str(), nullptr, 10);
}

// An option given without a value is stored as an empty string and counts as true. Otherwise the
// leading number decides: "1" is true, "0" is false, and a word such as "true" reads as 0 and is
// false.
bool ReadBool(const std::string& str)
{
    if (str.empty()) return true;
    return ReadInt64(str) != 0;
}

bool StartsWith(const std::string& str, const char* pszPrefix)
{
    return str.compare(0, std::char_traits<char>::length(pszPrefix), pszPrefix) == 0;
}

} // namespace

void ApplyNegatedOption(const std::string& strName, std::map<std::string, std::string>& mapSettingsRet)
{
    if (!StartsWith(strName, "-no")) return;
    // "-nolisten" becomes "-listen": given bare it stores "0", and as "-nolisten=0" it stores "1".
    std::string strPositive = "-" + strName.substr(3);
    if (mapSettingsRet.count(strPositive)) return;
    auto it = mapSettingsRet.find(strName);
    bool fNegated = it != mapSettingsRet.end() && ReadBool(it->second);
    mapSettingsRet[strPositive] = fNegated ? "0" : "1";
}

void ParseCommandLine(int argc, const char* const argv[])
{
    mapArgValues.clear();
    mapArgMultiValues.clear();
    for (int i = 1; i < argc; i++) {
        std::string str(argv[i]);
        if (str.size() > 9999) str.resize(9999);
        std::string strValue;
        std::string::size_type nEq = str.find('=');
        if (nEq != std::string::npos) {
            strValue = str.substr(nEq + 1);
            str = str.substr(0, nEq);
        }
        // The value is already split off and keeps its case; LoadConfigFile does not fold its
        // keys.
        for (char& c : str) {
            if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
        }
        // Only '-' starts an option here; an argument beginning with '/' is a path.
        if (str.empty() || str[0] != '-') break;
        mapArgValues[str] = strValue;
        mapArgMultiValues[str].push_back(strValue);
    }

    // Entries added during the walk are visited when they sort after the current one.
    for (auto it = mapArgValues.begin(); it != mapArgValues.end(); ++it) {
        std::string strName = it->first;
        if (StartsWith(strName, "--")) {
            std::string strSingle = strName.substr(1);
            // "--nolisten" adds "-nolisten" here and then "-listen" as "0" below. A single-dash
            // form that was given wins, and inserting into a std::map leaves the iterator valid.
            if (!mapArgValues.count(strSingle)) mapArgValues[strSingle] = it->second;
            strName = strSingle;
        }
        ApplyNegatedOption(strName, mapArgValues);
    }
}

void LoadConfigFile(std::map<std::string, std::string>& mapSettingsRet,
                    std::map<std::string, std::vector<std::string>>& mapMultiSettingsRet)
{
    LoadConfigFile(GetConfigFilePath(), mapSettingsRet, mapMultiSettingsRet);
}

void LoadConfigFile(const fs::path& pathConfigFile, std::map<std::string, std::string>& mapSettingsRet,
                    std::map<std::string, std::vector<std::string>>& mapMultiSettingsRet)
{
    std::ifstream streamConfig(pathConfigFile.string());
    if (!streamConfig.good()) return;

    std::set<std::string> setOptions;
    // The "*" makes Boost accept every key; without it an unlisted key would throw.
    setOptions.insert("*");
    for (boost::program_options::detail::config_file_iterator it(streamConfig, setOptions), end; it != end;
         ++it) {
        std::string strKey = std::string("-") + it->string_key;
        std::string strValue = it->value.empty() ? std::string() : it->value[0];
        if (!mapSettingsRet.count(strKey)) {
            mapSettingsRet[strKey] = strValue;
            // Applied line by line, so "nolisten=1" above "listen=1" leaves "-listen" at "0"; on
            // the command line an explicit "-listen" wins in either order.
            ApplyNegatedOption(strKey, mapSettingsRet);
        }
        mapMultiSettingsRet[strKey].push_back(strValue);
    }
}

std::string GetArgString(const std::string& strName, const std::string& strDefault)
{
    LOCK(cs_args);
    auto it = mapArgValues.find(strName);
    if (it != mapArgValues.end()) return it->second;
    return strDefault;
}

int64_t GetArgInt64(const std::string& strName, int64_t nDefault)
{
    LOCK(cs_args);
    auto it = mapArgValues.find(strName);
    if (it != mapArgValues.end()) return ReadInt64(it->second);
    return nDefault;
}

bool GetArgBool(const std::string& strName, bool fDefault)
{
    LOCK(cs_args);
    auto it = mapArgValues.find(strName);
    if (it != mapArgValues.end()) return ReadBool(it->second);
    return fDefault;
}

bool SetArgIfUnset(const std::string& strName, const std::string& strValue)
{
    LOCK(cs_args);
    // Test and store share one lock, so two threads cannot both find the option unset. An option
    // present with an empty value counts as set.
    if (mapArgValues.count(strName)) return false;
    mapArgValues[strName] = strValue;
    return true;
}

bool SetBoolArgIfUnset(const std::string& strName, bool fValue)
{
    return SetArgIfUnset(strName, fValue ? "1" : "0");
}

void SetArg(const std::string& strName, const std::string& strValue)
{
    LOCK(cs_args);
    mapArgValues[strName] = strValue;
}

fs::path GetConfigFilePath()
{
    // -testnet may itself be set in this file, so the path must not depend on the network-specific
    // directory.
    return GetConfigFilePath(GetDataDirectory(false));
}

fs::path GetConfigFilePath(const fs::path& pathDataDir)
{
    fs::path pathConfigFile(GetArgString("-conf", "solvenar.conf"));
    if (pathConfigFile.is_absolute()) return pathConfigFile;
    // Without a data directory a relative name would be read from the working directory.
    if (pathDataDir.empty()) return fs::path();
    return pathDataDir / pathConfigFile;
}
