// A key header that reaches up into the script layer.
#include "script/script.h"
