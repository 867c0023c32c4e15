/*
 * Pairs each layer's reader with its setter; the database set is assigned straight to bitdb,
 * without a lock.
 */
#include "init/layeroptions.h"

#include "chain/chainoptions.h"
#include "db/dbenv.h"
#include "db/dboptions.h"
#include "net/netoptions.h"
#include "script/scriptoptions.h"

void ReadLayerOptions()
{
    SetScriptOptions(ReadScriptOptions());
    bitdb.options = ReadDBOptions();
    SetChainOptions(ReadChainOptions());
    SetNetOptions(ReadNetOptions());
}
