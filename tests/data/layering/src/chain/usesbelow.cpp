#include "chain/block.h"
#include "db/db.h"
#include "script/script.h"
#include "key/key.h"
#include <net/if.h>
