// kalvaro-order-preview: pictures of the order window in each of its modes,
// over a test database of sample orders, for looking at them (scripts/
// screenshot). Not a test.
//
//   kalvaro-order-preview OUT_DIR [--font-pt N]
//
// Writes order-<mode>.png (with "-<N>pt" after the mode when a font size is
// given): new, stored, payment (the payment page of a stored order),
// duplicate, preorder-new, preorder-from-order, view-only.
#include "OrderGenerator.h"
#include "order/OrderFiles.h"
#include "order/OrderStore.h"
#include "order/OrderWindowModel.h"
#include "order/windows/OrderCommands.h"
#include "order/windows/OrderOpen.h"
#include "platform/db/Query.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTextStream>

using namespace kv;

// Stores three sample orders in a test database, opens a main window over it and takes one picture
// per mode through the window's order commands. The list ids joins the two halves: the first order
// serves the stored and payment pictures, the second the duplicate and the preorder made from an
// order, the third is closed beforehand for view-only. Each order window is shut and its deletion
// carried out before the next one opens. The exit code is 2 without OUT_DIR and 1 when an order is
// not stored or a picture fails, though later pictures are still tried.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::ApplyApplicationLook(app);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "kalvaro-order-preview OUT_DIR [--font-pt N]\n";
        return 2;
    }
    const QString out = args[1];
    QString suffix;
    // A --font-pt with no value after it is ignored. With 12 the suffix becomes "-12pt", giving
    // order-new-12pt.png.
    if (const qsizetype i = args.indexOf(QStringLiteral("--font-pt")); i > 0 && i + 1 < args.size()) {
        QFont f = QApplication::font();
        f.setPointSize(args[i + 1].toInt());
        QApplication::setFont(f);
        suffix = QStringLiteral("-") + args[i + 1] + QStringLiteral("pt");
    }
    QDir().mkpath(out);

    // Declared before the context, so it is destroyed after it and outlives the connection opened
    // from its parameters.
    test::TestDatabase t(db::Backend::SQLite);
    AppContext ctx;
    ctx.db().open(t.params());
    ctx.session().UserID = 1;
    ctx.env().WorkDir = t.dir().path();
    test::GrantAllRights(ctx.rights());
    auto messages = std::make_shared<test::RecordingMessages>();
    ctx.setMessages(messages);
    ordergen::AddSampleReferences(ctx.db());
    ordergen::SampleOrders samples(ctx.db());
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    DiskOrderFileStore files(t.dir().path() + QStringLiteral("/Файлы/"));
    const QDate today = QDate::currentDate();
    QList<int> ids;
    for (int n = 1; n <= 3; ++n) {
        OrderRecord r = samples.order(n, QDateTime(today.addDays(n), QTime(9, 0)));
        r.OrderNumberShown = false;
        FixedAnswers yes(true);
        if (!SaveOrder(ctx, r, LoadOrderOptions(ctx), {yes, files}).saved()) {
            QTextStream(stderr) << "the sample order was not stored\n";
            return 1;
        }
        // Read after SaveOrder, when the record of a new order has its ID.
        ids << r.ID;
    }
    // Closed by a direct update once the order is stored. The dialect supplies the value for true,
    // so the statement names no backend's own form of it.
    db::Query closed(ctx.db(), QStringLiteral("update Заказы set CloseOrder=:Да where ID=:ID"));
    closed.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).bind(QStringLiteral("ID"), ids[2]).exec();

    TDesktopForm desk(ctx);
    new TMessageQuestion(&desk);
    BindOrderCommands(desk);
    TOrderCommands* commands = TOrderCommands::Of(desk);
    // Every call now gives the same default DuplicateKeys, whatever is held on the keyboard.
    commands->Keys = [] { return DuplicateKeys{}; };
    desk.resize(1280, 860);
    desk.show();
    QApplication::processEvents();

    struct Shot {
        const char* name;
        std::function<TOrderForm*()> open;
    };
    // The openers run only in the loop below, one at a time. "stored" and "view-only" make the
    // same call with mode 1; only the closed state of ids[2] sets them apart.
    const QList<Shot> shots = {
        {"new", [&] { return commands->OrderCreateBtnClick(); }},
        {"stored", [&] { return commands->LoadOrder(ids[0], 1); }},
        {"payment", [&] { return commands->LoadOrder(ids[0], 2); }},
        {"duplicate", [&] { return commands->LoadOrder(ids[1], 3); }},
        {"preorder-new", [&] { return commands->NewPreorder(ctx.caches().Firms.FirmList.value(0)); }},
        {"preorder-from-order", [&] { return commands->LoadOrder(ids[1], 5); }},
        {"view-only", [&] { return commands->LoadOrder(ids[2], 1); }},
    };
    int status = 0;
    for (const Shot& s : shots) {
        QElapsedTimer opening;
        opening.start();
        TOrderForm* w = s.open();
        // Taken before the window is maximised and drawn, so the printed time covers the opening
        // call alone.
        const qint64 ms = opening.elapsed();
        if (!w) {
            QTextStream(stderr) << "no window for " << s.name << "\n";
            status = 1;
            continue;
        }
        w->SubWindow()->showMaximized();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString file = out + u'/' + QStringLiteral("order-") + QString::fromUtf8(s.name) + suffix + QStringLiteral(".png");
        if (!w->SubWindow()->grab().save(file))
            status = 1;
        QTextStream(stdout) << file << " (opened in " << ms << " ms)\n";
        messages->shown.clear();
        // Closed without a question.
        w->Model().record.ClientName.clear();
        // The baseline is copied after the name is cleared; copied before, it would differ from
        // the record at closing.
        w->Model().baseline = w->Model().record;
        w->CloseWindow();
        for (int i = 0; i < 3; ++i) {
            // processEvents alone does not deliver deferred deletions outside a running event
            // loop, so they are sent by name.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    return status;
}
