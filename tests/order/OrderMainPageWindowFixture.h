// The fixture of the order page driven through its controls: a main window
// with the order commands bound and every right granted, and helpers that
// type, pick and run menu items as the user does.
#pragma once

#include "OrderDeskFixture.h"
#include "OrderTestSupport.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/ClientSearchUnit.h"
#include "clients/windows/CustomerEditUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "order/OrderMainPage.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/ReferenceListUnits.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "documents/windows/PDLogUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/DriverEditUnit.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/KladrUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "clients/windows/TarifBaseUnit.h"
#include "ui/SearchGrid.h"
#include "performers/windows/WorkerEditUnit.h"
#include "ui/HtmlLabel.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "ui/CatalogueList.h"
#include "ui/LinkLabel.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QDateEdit>
#include <QMenu>
#include <QTest>
#include <QTimeEdit>

using namespace kv;
using kv::test::OrderDbTest;

namespace pagewin {

// Types the text as keys (QTest's own key clicks know ASCII only).
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void settle()
{
    kv::test::settleWindows();
}

inline void pick(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString() << " in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
}

// Opens the menu through its "Еще" and runs the item; false when the item
// is missing or disabled.
inline bool runItem(TOrderForm* w, ui::TLinkLabel* opener, QMenu* menu, const QString& caption)
{
    Q_EMIT opener->clicked();
    QAction* a = TOrderForm::MenuItem(menu, caption);
    const bool on = a && a->isEnabled();
    menu->hide();
    if (on)
        a->trigger();
    settle();
    return on;
}

}  // namespace pagewin

class OrderPageWindows : public test::OrderDeskTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        openDesk();
    }
    void TearDown() override
    {
        closeDesk();
        OrderDbTest::TearDown();
    }
    template <class T>
    T* window(const QString& name)
    {
        if (auto* w = qobject_cast<T*>(desk->FindChildWindow(name)))
            return w;
        // A window opened under a base name carries a number after it.
        for (TChildForm* c : desk->ChildWindows())
            if (c->objectName().startsWith(name))
                if (auto* w = qobject_cast<T*>(c))
                    return w;
        return nullptr;
    }
};
