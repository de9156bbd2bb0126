// Order tests driven through the main window: every right granted, the own
// firms and currencies read, the order commands bound and the window shown.
#pragma once

#include "OrderTestSupport.h"
#include "order/OrderOpening.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace kv::test {

// Lets the posted events and the deferred deletions run.
inline void settleWindows()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class OrderDeskTest : public OrderDbTest {
public:
    // Called by a fixture's SetUp after OrderDbTest's and its own settings.
    void openDesk()
    {
        ctx.env().WorkDir = tdb().dir().path();
        openWindowsContext();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindOrderCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        settleWindows();
    }
    // Called by a fixture's TearDown before OrderDbTest's.
    void closeDesk()
    {
        desk.reset();
        settleWindows();
    }

    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
};

}  // namespace kv::test
