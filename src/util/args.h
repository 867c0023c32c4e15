#ifndef SOLVENAR_UTIL_ARGS_H
#define SOLVENAR_UTIL_ARGS_H

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Options by name with the leading '-': the single value, and every value in reading order.
// Start-up fills and reads them before any other thread runs. Once threads run, the single values
// are read and written only through the functions below, which take cs_args (a leaf lock: nothing
// else is taken while it is held); a command such as setgenerate changes a value with SetArg.
extern std::map<std::string, std::string> mapArgValues;
extern std::map<std::string, std::vector<std::string>> mapArgMultiValues;

// Empties both maps and fills them from argv[1..argc-1]; parsing stops at the first argument that
// does not begin with '-'. Then applies the double-dash and "no" prefix rules.
void ParseCommandLine(int argc, const char* const argv[]);

// Reads the configuration file (GetConfigFilePath) into the maps; a missing file is not an error.
// A malformed line throws the reader's syntax error, the values before it staying in the maps.
void LoadConfigFile(std::map<std::string, std::string>& mapSettingsRet,
                    std::map<std::string, std::vector<std::string>>& mapMultiSettingsRet);
// The same from a file named by its path.
void LoadConfigFile(const boost::filesystem::path& pathConfigFile, std::map<std::string, std::string>& mapSettingsRet,
                    std::map<std::string, std::vector<std::string>>& mapMultiSettingsRet);

// For a name "-noX": stores "-X" as "0" (or "1" when the negated option itself reads false) unless
// "-X" is already present.
void ApplyNegatedOption(const std::string& strName, std::map<std::string, std::string>& mapSettingsRet);

// The value of an option, or the default when it was not given. Takes cs_args.
std::string GetArgString(const std::string& strName, const std::string& strDefault);
int64_t GetArgInt64(const std::string& strName, int64_t nDefault);
bool GetArgBool(const std::string& strName, bool fDefault = false);

// Stores the value unless the option was given; whether it stored it. Takes cs_args.
bool SetArgIfUnset(const std::string& strName, const std::string& strValue);
bool SetBoolArgIfUnset(const std::string& strName, bool fValue);
// Stores the value whether or not the option was given, safe while other threads read options.
void SetArg(const std::string& strName, const std::string& strValue);

// -conf (default "solvenar.conf"); a relative path is joined to the base data directory, and is the
// empty path (no file to read) when there is no data directory.
boost::filesystem::path GetConfigFilePath();
// The same against the base data directory given.
boost::filesystem::path GetConfigFilePath(const boost::filesystem::path& pathDataDir);

#endif // SOLVENAR_UTIL_ARGS_H
