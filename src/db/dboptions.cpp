/*
 * Reads the three database settings, passing each default from a fresh CDBOptions, so none is
 * repeated here.
 */
#include "db/dboptions.h"

#include "util/args.h"

CDBOptions ReadDBOptions()
{
    CDBOptions options;
    options.fPrivate = GetArgBool("-privdb", options.fPrivate);
    options.nCacheMB = GetArgInt64("-dbcache", options.nCacheMB);
    options.nLogSizeMB = GetArgInt64("-dblogsize", options.nLogSizeMB);
    return options;
}
