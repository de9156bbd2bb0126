// kalvaro-frame-preview: pictures of the program's windows as the program
// shows them, for looking at the frame. It opens the database of a program
// folder (bringing its structure up to date), signs the administrator in as
// the start does (the commands bound as the program binds them, the orders
// journal open), shows a window and saves a picture of it.
//
//   kalvaro-frame-preview PROGRAM_DIR OUT.png [--accent N] [--scheme N]
//                         [--plain-icons] [--backstage] [--dialog]
//                         [--window NAME] [--font-pt N] [--crop X,Y,W,H]
//                         [--tab TAB] [--page PAGE] [--filter-page N]
//
// Without --window: the main window with the orders journal, a catalogue
// list and a card open. --window pictures one window of the program by its
// name in tests/support/ProgramWindows.cpp: a child window in its frame
// ("DispEditForm", "AutoTypeManagerForm" ...), a dialog ("login", "splash",
// "about", "question", "information", "long-information", "input" ...) or a
// page of the settings view ("settings-ViewSheet"); --dialog is --window
// question, --page PAGE is --window settings-PAGE. --tab opens another ribbon
// tab than "СПРАВОЧНИКИ" (its name: OrdersTab, ManagementTab ...).
// --font-pt sets the application's font size. --list prints the names.
// --first-start places the main window as the program's first start does on
// the screen (maximised; on a low screen with the ribbon collapsed) instead
// of 1400x860; with QT_QPA_PLATFORM="offscreen:configfile=tests/ui/screens/
// 1366x768.json" the screen is a laptop's.
// --filter-page pictures the orders filter window ("Фильтр заказов") on its
// page N (0 "Заказ" ... 9 "ПД") after every page has been visited once, as a
// user leafing through it does; the database is given a few long names in the
// window's lists.
#include "journal/windows/FilterUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/DesktopStartup.h"
#include "startup/SchemaUpgrade.h"
#include "startup/windows/DesktopShow.h"
#include "support/ProgramWindows.h"
#include "ui/Ribbon.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// A few entries of the filter window's lists, some of them long.
void addFilterSamples(kv::db::Database& db)
{
    kv::db::Query any(db, QStringLiteral("select count(*) as N from Источники"));
    any.open();
    if (any.integer(QStringLiteral("N")) > 0)
        return;  // added by an earlier picture
    auto add = [&db](const char* sql, const char* value) {
        kv::db::Query q(db, QString::fromUtf8(sql));
        q.bind(QStringLiteral("V"), QString::fromUtf8(value)).exec();
    };
    add("insert into Источники (Наименование, Active) values (:V, 1)", "Рекомендация постоянного клиента");
    add("insert into Источники (Наименование, Active) values (:V, 1)", "Сайт");
    add("insert into Реклама (Наименование) values (:V)", "Объявление на транспортном портале грузоперевозок");
    add("insert into Диспетчеры (ФИО) values (:V)", "Константинопольская Александра Владимировна");
    add("insert into Фирмы (Firm, Active) values (:V, 1)", "ООО «Северо-Западная транспортная компания»");
    add("insert into Отделы (Отдел, Активно) values (:V, 1)", "Отдел междугородних перевозок");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::ui::ApplyApplicationLook(app);
    const QStringList args = QApplication::arguments();
    if (args.contains(QStringLiteral("--list"))) {
        for (const kv::test::ProgramWindow& w : kv::test::ProgramWindows())
            QTextStream(stdout) << w.name << '\n';
        return 0;
    }
    if (args.size() < 3) {
        QTextStream(stderr) << "kalvaro-frame-preview PROGRAM_DIR OUT.png [--accent N] [--scheme N] "
                               "[--plain-icons] [--backstage] [--dialog] [--window NAME] [--font-pt N] "
                               "[--crop X,Y,W,H] [--tab TAB] [--page PAGE] [--filter-page N] [--first-start] | --list\n";
        return 2;
    }
    const QString programDir = args[1];
    const QString out = args[2];
    auto text = [&args](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    auto option = [&text](const QString& name) { return text(name).toInt(); };
    if (const int pt = option(QStringLiteral("--font-pt"))) {
        QFont f = QApplication::font();
        f.setPointSize(pt);
        QApplication::setFont(f);
    }
    QString windowName = text(QStringLiteral("--window"));
    if (args.contains(QStringLiteral("--dialog")))
        windowName = QStringLiteral("question");
    if (const QString page = text(QStringLiteral("--page")); !page.isEmpty())
        windowName = QStringLiteral("settings-") + page;
    const int filterPage = args.contains(QStringLiteral("--filter-page")) ? option(QStringLiteral("--filter-page")) : -1;
    if (filterPage >= 0)
        windowName = QStringLiteral("FilterForm");
    const kv::test::ProgramWindow* wanted = nullptr;
    if (!windowName.isEmpty()) {
        wanted = kv::test::FindProgramWindow(windowName);
        if (!wanted) {
            QTextStream(stderr) << "no window " << windowName << " (--list names them)\n";
            return 2;
        }
    }

    kv::AppContext ctx;
    ctx.env().ProgramDir = programDir;
    kv::RunDesktopCreate(ctx.env(), ctx.db(), ctx.settings(), &kv::UpgradeDatabaseSchema);
    if (filterPage >= 0)
        addFilterSamples(ctx.db());
    auto desk = std::make_unique<kv::TDesktopForm>(ctx);
    kv::test::SignInAsTheProgramDoes(*desk);

    kv::PersonalOptions& look = ctx.options().personal;
    if (const int accent = option(QStringLiteral("--accent")))
        look.Accent = accent;
    if (const int scheme = option(QStringLiteral("--scheme")))
        look.ColorScheme = scheme;
    if (args.contains(QStringLiteral("--plain-icons")))
        look.ColorButtons = false;
    desk->ApplyColorScheme();
    const QString tab = text(QStringLiteral("--tab"));
    desk->MainMenu->setCurrentTab(tab.isEmpty() ? QStringLiteral("EditorsTab") : tab);

    const bool firstStart = args.contains(QStringLiteral("--first-start"));
    if (!firstStart) {
        desk->showNormal();
        desk->resize(1400, 860);
    }
    QApplication::processEvents();
    // The first window of the run: the orders journal.
    kv::test::FindProgramWindow(QStringLiteral("OrdersListForm"))->open(*desk);
    // The main window as the program's first start places it on the screen.
    if (firstStart)
        kv::ApplySmallScreenRule(*desk);

    QWidget* target = desk.get();
    if (wanted && wanted->name != u"OrdersListForm") {
        QWidget* w = wanted->open(*desk);
        if (!w) {
            QTextStream(stderr) << "the window " << windowName << " did not open\n";
            return 1;
        }
        if (auto* filter = qobject_cast<kv::TFilterForm*>(w); filter && filterPage >= 0) {
            for (int page = 0; page < filter->Pages->count(); ++page) {
                filter->Pages->setCurrentIndex(page);
                QApplication::processEvents();
            }
            filter->Pages->setCurrentIndex(filterPage);
        }
        if (wanted->kind == kv::test::ProgramWindow::Kind::Dialog)
            target = w;
        else if (auto* child = qobject_cast<kv::TChildForm*>(w); child && child->SubWindow())
            target = child->SubWindow();
    } else if (!wanted) {
        // A catalogue list and one of its cards over the journal.
        kv::test::FindProgramWindow(QStringLiteral("AutoTypeManagerForm"))->open(*desk);
        kv::test::FindProgramWindow(QStringLiteral("DispEditForm"))->open(*desk);
        if (args.contains(QStringLiteral("--backstage")))
            desk->MainMenuApplicationMenuClick();
    }

    int status = 0;
    auto shoot = [&] {
        QApplication::processEvents();
        QPixmap shot;
        if (QGuiApplication::platformName() == u"xcb") {
            const QRect g = target->isWindow() ? target->frameGeometry()
                                               : QRect(target->mapToGlobal(QPoint(0, 0)), target->size());
            shot = target->screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        } else {
            shot = target->grab();
        }
        const qsizetype crop = args.indexOf(QStringLiteral("--crop"));
        if (crop > 0 && crop + 1 < args.size()) {
            const QStringList r = args[crop + 1].split(u',');
            if (r.size() == 4)
                shot = shot.copy(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt())
                           .scaled(r[2].toInt() * 3, r[3].toInt() * 3);
        }
        status = shot.save(out) ? 0 : 1;
        app.quit();
    };
    QTimer::singleShot(400, shoot);
    QApplication::exec();
    return status;
}
