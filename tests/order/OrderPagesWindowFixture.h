// The fixture of the order window's pages driven through their controls:
// a main window with the order commands bound, every right granted, and
// helpers that type into, click and tick grid cells as the user does.
#pragma once

#include "OrderTestSupport.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderCommentsPage.h"
#include "order/windows/OrderDocumentsPage.h"
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/OrderPayDocsPanel.h"
#include "clients/InfoPositions.h"
#include "clients/windows/ServiceManagerUnit.h"
#include "finance/ExpenseKinds.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "fleet/windows/SelectStaffUnit.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderStaffPage.h"
#include "shell/windows/PayDocsMailer.h"
#include "order/windows/RouteBaseUnit.h"
#include "order/ParcelTracking.h"
#include "support/AllRights.h"
#include "support/FakeHttpServer.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "shell/ChangeNotifier.h"
#include "shell/ReferenceCaches.h"
#include "shell/SettingsStore.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"
#include "ui/SearchGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using kv::test::OrderDbTest;

namespace {

void pagesSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Opens nothing, and notes what it was asked to open.
class NotingOpener : public Opener {
public:
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

}  // namespace

class OrderPagesWindows : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        ctx.setOpener(opener);
        openWindowsContext();
        desk = std::make_unique<TDesktopForm>(ctx);
        BindOrderCommands(*desk);
        commands = TOrderCommands::Of(*desk);
        commands->Files = std::make_shared<DiskOrderFileStore>(fileRoot);
        commands->Keys = [] { return DuplicateKeys{}; };
        desk->resize(1400, 900);
        desk->show();
        pagesSettle();
    }
    void TearDown() override
    {
        desk.reset();
        pagesSettle();
        OrderDbTest::TearDown();
    }
    // Services priced from their catalogue ("TarificationService"), and
    // sample 8 at 9:00 of the day stored so, without staff or files; what
    // else a test needs of it is set by `adjust` before the save.
    OrderRecord storedServiceOrder(QDate day, const std::function<void(OrderRecord&)>& adjust = {})
    {
        ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
        ctx.options().system.TarificationService = true;
        OrderRecord r = samples->order(8, QDateTime(day, QTime(9, 0)));
        r.OrderNumberShown = false;
        r.Staff.clear();
        r.Files.clear();
        if (adjust)
            adjust(r);
        stored(r);
        return r;
    }
    // "Услуга 2" priced 150 to the client and 100 to the performer for the
    // order's vehicle type and tariff.
    void priceServiceTwo(const OrderRecord& r)
    {
        exec(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, 150, 100)"),
             {{QStringLiteral("S"), idOf("Услуги", "Услуга", QStringLiteral("Услуга 2"))},
              {QStringLiteral("T"), idOf("ТС", "Наименование", r.AutoType)},
              {QStringLiteral("R"), idOf("Тарифы", "Тариф", r.TarifName)}});
    }
    // The named movers of the sample staff made the order's performer's own.
    void moversOfPerformer(const OrderRecord& r, const QStringList& names = {QStringLiteral("Грузчик 1"), QStringLiteral("Грузчик 2")})
    {
        const int performer = idOf("Исполнители", "Исполнитель", r.WorkerName);
        ASSERT_GT(performer, 0);
        for (const QString& name : names)
            exec(QStringLiteral("update Персонал set Исп_ID=:P where ФИО=:N"), {{QStringLiteral("P"), performer}, {QStringLiteral("N"), name}});
    }
    int storedOrder(int n)
    {
        OrderRecord r = samples->order(n, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        r.OrderNumberShown = false;
        r.Expenses.clear();
        r.Files.clear();
        stored(r);
        return r.ID;
    }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_sources.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QStringList fileRows(int orderId)
    {
        db::Query q(ctx.db(), QStringLiteral("select Описание from Файлы where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), orderId).open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.str(QStringLiteral("Описание"));
        return out;
    }
    // Types into a cell of a grid as the user does: the cell's editor.
    void typeInto(QTableWidget* g, int row, int column, const QString& text)
    {
        g->setFocus();
        g->setCurrentCell(row, column);
        g->editItem(g->item(row, column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << g->objectName().toStdString() << " " << row << "," << column;
        editor->selectAll();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Keys for what a keyboard types here; other letters as typed text.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else if (ascii)
            QTest::keyClicks(editor, text);
        else
            editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
        pagesSettle();
    }
    void click(QTableWidget* g, int row, int column)
    {
        g->scrollToItem(g->item(row, column));
        const QRect r = g->visualItemRect(g->item(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        pagesSettle();
    }
    void tick(QTableWidget* g, int row, int column)
    {
        QTableWidgetItem* item = g->item(row, column);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        pagesSettle();
    }

    std::unique_ptr<TDesktopForm> desk;
    TOrderCommands* commands = nullptr;
    std::shared_ptr<NotingOpener> opener = std::make_shared<NotingOpener>();
    QTemporaryDir m_sources;
};
