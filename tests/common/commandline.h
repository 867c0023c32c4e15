// Gives the option parser a command line as the program entry would.
#ifndef SOLVENAR_TESTS_COMMON_COMMANDLINE_H
#define SOLVENAR_TESTS_COMMON_COMMANDLINE_H

#include "util/args.h"

#include <string>
#include <vector>

// ParseCommandLine of the program name followed by the arguments.
inline void ParseArguments(const std::vector<std::string>& vArgs)
{
    std::vector<const char*> argv = {"solvenar"};
    for (const std::string& str : vArgs)
        argv.push_back(str.c_str());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

#endif // SOLVENAR_TESTS_COMMON_COMMANDLINE_H
