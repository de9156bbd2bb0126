// kalvaro-frame-preview: the main window with two sample child windows, for
// looking at the frame. It opens the database of a program folder, shows the
// window and saves a picture of it.
//
//   kalvaro-frame-preview PROGRAM_DIR OUT.png [--accent N] [--scheme N]
//                         [--plain-icons] [--backstage] [--dialog] [--bare]
//                         [--window NAME] [--font-pt N] [--crop X,Y,W,H] [--tab TAB]
//                         [--page PAGE] [--filter-page N]
//
// --bare leaves the ribbon as the program has it now: only the commands with
// a handler show. --window pictures one window instead of the main window:
// login, splash, about, question (as --dialog), information,
// long-information or input. --font-pt sets the application's font size.
// --tab opens another ribbon tab than "СПРАВОЧНИКИ" (its name: OrdersTab,
// ManagementTab ...). --page opens the settings view on a page, with the
// options of the database as the sign-in reads them: OrderListColumnsSheet,
// OrderListSettingsSheet, ViewSheet, SystemConfigSheet, ReportSettingsSheet
// or AdditionalSheet (the column page filled from the orders journal).
// --filter-page pictures the orders filter window ("Фильтр заказов") on its
// page N (0 "Заказ" ... 9 "ПД") after every page has been visited once, as a
// user leafing through it does; the database is brought up to date for it
// and given a few long names in the window's lists.
#include "journal/windows/FilterUnit.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "startup/SchemaUpgrade.h"
#include "shell/MainCommands.h"
#include "shell/windows/ChildForm.h"
#include "startup/DesktopStartup.h"
#include "startup/windows/AboutUnit.h"
#include "startup/windows/LoginUnit.h"
#include "startup/windows/SplashUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class TSampleListForm : public kv::TChildForm {
    Q_OBJECT

public:
    explicit TSampleListForm(kv::AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Клиенты"));
        resize(760, 420);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(10, 10, 10, 10);
        auto* top = new QHBoxLayout;
        auto* search = new QLineEdit(this);
        search->setPlaceholderText(QStringLiteral("Поиск по названию, ИНН или телефону"));
        top->addWidget(search, 1);
        auto* active = new QCheckBox(QStringLiteral("Только активные"), this);
        active->setChecked(true);
        top->addWidget(active);
        auto* create = new QPushButton(QStringLiteral("Создать"), this);
        top->addWidget(create);
        col->addLayout(top);
        auto* grid = new QTableWidget(6, 4, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("Организация"), QStringLiteral("ИНН/КПП"),
                                         QStringLiteral("Телефон"), QStringLiteral("Менеджер")});
        const char* rows[6][4] = {
            {"ООО «Северный ветер»", "7701000001/770101001", "+7 495 000-00-01", "Иванова А."},
            {"АО «Пример логистик»", "7802000002/780201001", "+7 812 000-00-02", "Петров С."},
            {"ИП Смирнов К. Л.", "500300000003", "+7 916 000-00-03", "Иванова А."},
            {"ООО «Тестовая мебель»", "6604000004/660401001", "+7 343 000-00-04", "Сидоров В."},
            {"ООО «Образец»", "5405000005/540501001", "+7 383 000-00-05", "Петров С."},
            {"ЗАО «Демо-склад»", "1606000006/160601001", "+7 843 000-00-06", "Сидоров В."},
        };
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setColumnWidth(0, 230);
        grid->setColumnWidth(1, 180);
        grid->setColumnWidth(2, 150);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setAlternatingRowColors(true);
        grid->verticalHeader()->hide();
        grid->selectRow(1);
        col->addWidget(grid, 1);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(new QLabel(QStringLiteral("Клиентов: 6"), this));
        bottom->addStretch(1);
        bottom->addWidget(new QPushButton(QStringLiteral("Редактировать"), this));
        bottom->addWidget(new QPushButton(QStringLiteral("Закрыть"), this));
        col->addLayout(bottom);
    }
};

class TSampleCardForm : public kv::TChildForm {
    Q_OBJECT

public:
    explicit TSampleCardForm(kv::AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Карточка клиента"));
        resize(460, 330);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 12);
        auto* form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight);
        auto* name = new QLineEdit(QStringLiteral("ООО «Северный ветер»"), this);
        form->addRow(QStringLiteral("Организация:"), name);
        form->addRow(QStringLiteral("ИНН/КПП:"), new QLineEdit(QStringLiteral("7701000001/770101001"), this));
        form->addRow(QStringLiteral("Телефон:"), new QLineEdit(QStringLiteral("+7 495 000-00-01"), this));
        auto* group = new QComboBox(this);
        group->addItems({QStringLiteral("Постоянные клиенты"), QStringLiteral("Новые клиенты")});
        form->addRow(QStringLiteral("Категория:"), group);
        auto* date = new QDateEdit(QDate(2025, 3, 14), this);
        date->setCalendarPopup(true);
        form->addRow(QStringLiteral("Договор от:"), date);
        form->addRow(QString(), new QCheckBox(QStringLiteral("Работает без НДС"), this));
        col->addLayout(form);
        col->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* ok = new QPushButton(QStringLiteral("Сохранить"), this);
        ok->setDefault(true);
        buttons->addWidget(ok);
        buttons->addWidget(new QPushButton(QStringLiteral("Отмена"), this));
        col->addLayout(buttons);
        m_focus = name;
    }
    QWidget* m_focus = nullptr;
};

// A window of the program filled with sample texts, as a caller shows it.
QWidget* sampleWindow(const QString& name, kv::AppContext& ctx, kv::TDesktopForm& desk)
{
    if (name == u"login") {
        static kv::SignInService service(ctx.db(), false, false, kv::Workstation::current(), nullptr, {});
        auto* login = new kv::TLoginForm(service, ctx.settings(), ctx.session(), nullptr);
        login->FormShow();
        return login;
    }
    if (name == u"splash") {
        auto* splash = new kv::TSplashForm;
        for (int i = 0; i < 5; ++i)
            splash->UpPB();
        splash->StatusText->setText(QStringLiteral("Подключение к серверу 127.0.0.1:3306…"));
        return splash;
    }
    if (name == u"about") {
        auto* about = new kv::TAboutForm(QStringLiteral("https://kalvaro.example/"), &desk);
        about->Version->setText(QStringLiteral("3.0.0.128"));
        return about;
    }
    if (name == u"question") {
        kv::MessageQuestion->setWindowTitle(QStringLiteral("Подтверждение действия"));
        kv::MessageQuestion->Message->setHTMLText(
            QStringLiteral("Удалить клиента <b>ООО «Северный ветер»</b>?<br>"
                           "<FONT color=\"clRed\">Действие нельзя будет отменить.</FONT>"));
        return kv::MessageQuestion;
    }
    if (name == u"information") {
        kv::MessageInformation->setWindowTitle(QStringLiteral("Ошибка заполнения"));
        kv::MessageInformation->Message->setHTMLText(
            QStringLiteral("Не указан <b>клиент</b> заказа.<br>Выберите клиента из справочника или создайте нового."));
        return kv::MessageInformation;
    }
    if (name == u"long-information") {
        QString notes;
        for (int i = 1; i <= 8; ++i)
            notes += QStringLiteral("<b>3.0.%1</b> — исправлены ошибки печати документов заказа.<br>").arg(i);
        kv::LongMessageInformation->setWindowTitle(QStringLiteral("Список изменений"));
        kv::LongMessageInformation->LongMessage->setHTMLText(notes);
        return kv::LongMessageInformation;
    }
    if (name == u"input") {
        kv::InputBoxForm->setWindowTitle(QStringLiteral("Новая группа"));
        kv::InputBoxForm->InputLabel->setText(QStringLiteral("Название:"));
        kv::InputBoxForm->InputText->setText(QStringLiteral("Постоянные клиенты"));
        kv::InputBoxForm->OKBtn->setText(QStringLiteral("Создать"));
        return kv::InputBoxForm;
    }
    return nullptr;
}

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
    if (args.size() < 3) {
        QTextStream(stderr) << "kalvaro-frame-preview PROGRAM_DIR OUT.png [--accent N] [--scheme N] "
                               "[--plain-icons] [--backstage] [--dialog] [--bare] [--window NAME] "
                               "[--font-pt N] [--crop X,Y,W,H] [--tab TAB] [--page PAGE]\n";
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

    const int filterPage = args.contains(QStringLiteral("--filter-page")) ? option(QStringLiteral("--filter-page")) : -1;
    kv::AppContext ctx;
    ctx.env().ProgramDir = programDir;
    kv::RunDesktopCreate(ctx.env(), ctx.db(), ctx.settings(),
                         filterPage >= 0 ? kv::SchemaUpgrade(&kv::UpgradeDatabaseSchema) : kv::SchemaUpgrade());
    if (filterPage >= 0)
        addFilterSamples(ctx.db());
    // Shown as it is after a sign-in.
    ctx.session().UserID = 1;
    kv::TDesktopForm desk(ctx);
    new kv::TMessageQuestion(&desk);
    new kv::TMessageInformation(&desk);
    new kv::TLongMessageInformation(&desk);
    new kv::TInputBoxForm(&desk);

    // Every command of the ribbon shown, each opening the sample list.
    if (!args.contains(QStringLiteral("--bare"))) {
        for (const kv::MainCommandDef& c : kv::MainCommands())
            desk.BindCommand(c.command, [] {});
        // The links of the settings pages and the commands of the view.
        for (kv::CommandId c : {kv::cmd::QuickAccessFavoritesBtn, kv::cmd::PaymentTypeEditBtn,
                                kv::cmd::ClientPayCondManagerBtn, kv::cmd::WorkerPayCondManagerBtn,
                                kv::cmd::OrderTypeEditBtn, kv::cmd::ContractTypeEditBtn, kv::cmd::BlanksDownloadBtn,
                                kv::cmd::InfoSupportBtn, kv::cmd::HomePageBtn})
            desk.BindCommand(c, [] {});
    }
    const qsizetype tab = args.indexOf(QStringLiteral("--tab"));
    desk.MainMenu->setCurrentTab(tab > 0 && tab + 1 < args.size() ? args[tab + 1] : QStringLiteral("EditorsTab"));

    if (const int accent = option(QStringLiteral("--accent")))
        desk.Accent1Click(QList<QCheckBox*>{desk.Accent1, desk.Accent2, desk.Accent3, desk.Accent4,
                                            desk.Accent5}.value(accent - 1, desk.Accent1));
    if (const int scheme = option(QStringLiteral("--scheme")))
        desk.ColorScheme1Click(QList<QCheckBox*>{desk.ColorScheme1, desk.ColorScheme2,
                                                 desk.ColorScheme3}.value(scheme - 1, desk.ColorScheme2));
    if (args.contains(QStringLiteral("--plain-icons"))) {
        desk.ColorButtons->setChecked(false);
        desk.ApplyColorScheme();
    }

    desk.StatusBar->setPanelText(0, QStringLiteral("Заказов: 128"));
    desk.StatusBar->setPanelText(1, QStringLiteral("Выбрано: 1"));
    desk.StatusBar->setPanelText(2, QStringLiteral("Период: март 2025"));
    desk.StatusBar->setPanelText(3, QStringLiteral("Администратор"));
    desk.StatusBar->setPanelText(4, QStringLiteral("Заявка: стандартная"));
    desk.StatusBar->setPanelText(5, QStringLiteral("Все фирмы"));

    desk.resize(1400, 860);
    desk.show();
    QApplication::processEvents();

    kv::OpenChildWindow<TSampleListForm>(desk, {.name = QStringLiteral("ClientManagerForm"), .single = true});
    kv::OpenChildWindow<TSampleCardForm>(
        desk, {.name = QStringLiteral("ClientEditForm")},
        {.load = [](TSampleCardForm& w) { w.m_focus->setFocus(); }});
    if (QMdiSubWindow* sub = desk.ChildWindows().first()->SubWindow())
        sub->move(24, 18);

    if (args.contains(QStringLiteral("--backstage")))
        desk.MainMenuApplicationMenuClick();
    if (const QString page = text(QStringLiteral("--page")); !page.isEmpty()) {
        desk.LoadUserSetting();
        // The column page holds the set of the orders journal: the journal
        // with the user's settings, its orders not loaded (the picture's
        // database has no upgrades run on it).
        if (page == kv::CommandName(kv::cmd::OrderListColumnsSheet)) {
            kv::OpenChildWindow<kv::TOrdersListForm>(
                desk, {.name = QStringLiteral("OrdersListForm"), .single = true},
                {.prepare = [&desk](kv::TOrdersListForm& w) {
                    desk.MDI_OrdersListForm = &w;
                    w.LoadSettings();
                }});
        }
        desk.RibbonBackstageView->setCurrentPage(page);
        desk.MainMenuApplicationMenuClick();
    }

    QWidget* filterFrame = nullptr;
    if (filterPage >= 0) {
        kv::BindJournalCommands(desk);
        kv::TFilterForm* filter = kv::OpenFilterWindow(desk);
        for (int page = 0; page < filter->Pages->count(); ++page) {
            filter->Pages->setCurrentIndex(page);
            QApplication::processEvents();
        }
        filter->Pages->setCurrentIndex(filterPage);
        filterFrame = filter->SubWindow();
    }

    QWidget* window = sampleWindow(args.contains(QStringLiteral("--dialog")) ? QStringLiteral("question")
                                                                               : text(QStringLiteral("--window")),
                                   ctx, desk);
    if (filterFrame)
        window = filterFrame;
    int status = 0;
    auto shoot = [&] {
        QApplication::processEvents();
        QPixmap shot;
        QWidget* target = window ? window : static_cast<QWidget*>(&desk);
        if (QGuiApplication::platformName() == u"xcb") {
            const QRect g = target->frameGeometry();
            shot = target->screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        } else {
            shot = target->grab();
        }
        const qsizetype crop = args.indexOf(QStringLiteral("--crop"));
        if (crop > 0 && crop + 1 < args.size()) {
            const QStringList r = args[crop + 1].split(u',');
            if (r.size() == 4)
                shot = shot.copy(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()).scaled(r[2].toInt() * 3, r[3].toInt() * 3);
        }
        status = shot.save(out) ? 0 : 1;
        app.quit();
    };
    QTimer::singleShot(400, shoot);
    if (window)
        window->show();
    QApplication::exec();
    return status;
}

#include "FramePreview.moc"
