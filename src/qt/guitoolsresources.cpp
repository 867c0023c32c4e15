/*
 * Registers one compiled-in resource set, once even under concurrent calls.
 */
#include "qt/guitoolsresources.h"

#include <QtGlobal>

#include <mutex>

void InitGuiToolsResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(guitools); });
}
