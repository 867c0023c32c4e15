#include "db/db.h"
#include "crypto/hash.h"
#include "serialize/streams.h"
