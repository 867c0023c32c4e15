// What the fuzz targets share: a data directory of the process's own, removed at exit, set up
// before the first input, and the test network's parameters.
#ifndef SOLVENAR_TESTS_FUZZ_FUZZENV_H
#define SOLVENAR_TESTS_FUZZ_FUZZENV_H

#include "common/tempdir.h"

#include "chain/chainparams.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The process's data directory, fixed on first call; nothing is written to the console.
inline const boost::filesystem::path& DataDirectory()
{
    static CTempDirectory dir("solvenar-fuzz");
    static const boost::filesystem::path path = [] {
        fLogToConsole = false;
        mapArgValues["-datadir"] = dir.Path();
        return GetDataDirectory(true);
    }();
    return path;
}

inline std::vector<unsigned char> Bytes(const uint8_t* data, size_t size)
{
    return std::vector<unsigned char>(data, data + size);
}

} // namespace fuzz

#endif // SOLVENAR_TESTS_FUZZ_FUZZENV_H
