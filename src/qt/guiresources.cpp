/*
 * Registers six compiled-in resource sets once per process; a concurrent caller waits in call_once
 * until the first finishes.
 */
#include "qt/guiresources.h"

#include <QtGlobal>

#include <mutex>

void InitGuiResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(walletpages);
        Q_INIT_RESOURCE(transactionicons);
        Q_INIT_RESOURCE(guitools);
        Q_INIT_RESOURCE(overviewimages);
        Q_INIT_RESOURCE(mainwindow);
        Q_INIT_RESOURCE(translations);
    });
}
