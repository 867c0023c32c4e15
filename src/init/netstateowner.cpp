#include "init/netstateowner.h"

#include "net/netstate.h"

void CreateNodeNetState()
{
    if (HasNetState()) return;
    // Never freed: it must outlive every thread that may still use it (see the header), and the
    // exit cleanup of the sockets walks its peers after the static destructors have run.
    InstallNetState(new CNetState());
}
