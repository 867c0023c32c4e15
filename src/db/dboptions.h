// The database environment's settings, read once from the node's options.
#ifndef SOLVENAR_DB_DBOPTIONS_H
#define SOLVENAR_DB_DBOPTIONS_H

#include <cstdint>

// Every option the database layer acts on, with the value it takes when the option is not given.
// Numbers are kept as the option reader gives them (a value that is no number reads 0); the code
// that uses them converts them as it always did.
struct CDBOptions
{
    // -privdb: the environment's regions in the process's own memory, not in files other processes
    // could share.
    bool fPrivate = true;
    // -dbcache: the environment's cache, in megabytes.
    int64_t nCacheMB = 25;
    // -dblogsize: how many megabytes of log a handle's release lets pass before it checkpoints.
    int64_t nLogSizeMB = 100;
};

// The database options from the node's settings: the one place in the database layer that reads
// them. Start-up hands them to the environment (CDBEnvironment::options) before it is opened.
CDBOptions ReadDBOptions();

#endif // SOLVENAR_DB_DBOPTIONS_H
