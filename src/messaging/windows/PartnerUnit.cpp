/*
 * Leads the user from an offer to a mail with a list of contacts, showing at each step only the
 * tabs that belong to it. StartBtnClick fills both grids, and from then on the grids alone hold
 * the rows and the ticks: Ticked reads them back from the cells. ReportBtnClick turns the ticked
 * rows into a file and passes it to the composer of the desktop kept in Desk. Loading has to come
 * before ticking, since a load rebuilds the rows with empty boxes. The session's HideContacts is
 * checked both on entering the lists and on making the report.
 */
#include "messaging/windows/PartnerUnit.h"

#include "desk/PartnerList.h"
#include "messaging/windows/MessagingCommands.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/office/OfficeError.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/CommandRights.h"
#include "shell/Opener.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "ui/RibbonIcons.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// Serves as the client's name and as the recipient's name in the composer, so both show the same
// text.
const QString kMaker = QStringLiteral("Администрация Kalvaro");

// The text format is set outright, so the markup and the link in the steps do not depend on Qt's
// guess about the string.
QLabel* textLabel(QWidget* page, const QString& html, const QString& name)
{
    auto* l = new QLabel(html, page);
    l->setObjectName(name);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
}

QLabel* picture(QWidget* page, const QIcon& icon, const QString& name)
{
    auto* l = new QLabel(page);
    l->setObjectName(name);
    // QIcon does not enlarge: an icon with only smaller pictures gives a smaller pixmap, which the
    // alignment then centres.
    l->setPixmap(icon.pixmap(64, 64));
    l->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return l;
}

}  // namespace

// Builds all four pages at once, so the later steps only switch what is visible. The order of the
// tabs is a contract: 0 the offer, 1 the steps, 2 the clients, 3 the performers. The click
// handlers address them by these numbers.
TPartnerForm::TPartnerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Партнерство Kalvaro"));
    auto* col = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    col->addWidget(PageControl, 1);

    // Made without a parent: addTab hands the page over to PageControl, which then owns it.
    InfoPage = new QWidget;
    auto* info = new QVBoxLayout(InfoPage);
    Message = textLabel(InfoPage,
                        QStringLiteral("<b>Порекомендуйте Kalvaro своим партнерам!</b><br><br>"
                                       "Если программа помогает вашей работе, расскажите о ней клиентам и перевозчикам, "
                                       "с которыми вы работаете. За каждого партнера, который начнет работать в Kalvaro "
                                       "по вашей рекомендации, вы получите <b>бонус</b> на продление лицензии."),
                        QStringLiteral("Message"));
    Logo = picture(InfoPage, ui::ApplicationIcon(), QStringLiteral("Logo"));
    Bonus = picture(InfoPage, ui::RibbonIcon(QStringLiteral("money"), true, 64), QStringLiteral("Bonus"));
    auto* offer = new QHBoxLayout;
    offer->addWidget(Logo);
    offer->addWidget(Message, 1);
    offer->addWidget(Bonus);
    info->addLayout(offer, 1);
    PageControl->addTab(InfoPage, QStringLiteral("Предложение"));

    WorkPage = new QWidget;
    auto* work = new QVBoxLayout(WorkPage);
    WorkMessage = textLabel(WorkPage,
                            QStringLiteral("<b>Как это сделать:</b><br><br>"
                                           "1. Нажмите «Перейти к делу» и отметьте клиентов и перевозчиков, которым вы "
                                           "рекомендуете программу.<br>"
                                           "2. Нажмите «Сформировать»: список сохранится в таблицу и откроется письмо с ним.<br>"
                                           "3. Отправьте письмо. Вопросы можно задать, <a href=\"mail\">написав нам</a>."),
                            QStringLiteral("WorkMessage"));
    Profit = picture(WorkPage, ui::RibbonIcon(QStringLiteral("sum"), true, 64), QStringLiteral("Profit"));
    auto* steps = new QHBoxLayout;
    steps->addWidget(Profit);
    steps->addWidget(WorkMessage, 1);
    work->addLayout(steps, 1);
    // QLabel does not open links itself by default but emits linkActivated. The href "mail" is
    // therefore only a marker, and a click on any link in this text starts the mail.
    connect(WorkMessage, &QLabel::linkActivated, this, ui::Guard([this] { SendBtnClick(); }));
    PageControl->addTab(WorkPage, QStringLiteral("Суть дела"));

    CLT_UNLOAD = new QWidget;
    CLT_UNLOAD_Grid = makeGrid(CLT_UNLOAD, QStringLiteral("Рекомендуем программу следующим клиентам:"),
                               QStringLiteral("Клиент"), QStringLiteral("CLT_UNLOAD_Grid"));
    PageControl->addTab(CLT_UNLOAD, QStringLiteral("Клиенты"));
    WRK_UNLOAD = new QWidget;
    WRK_UNLOAD_Grid = makeGrid(WRK_UNLOAD, QStringLiteral("Рекомендуем программу следующим перевозчикам:"),
                               QStringLiteral("Исполнитель"), QStringLiteral("WRK_UNLOAD_Grid"));
    PageControl->addTab(WRK_UNLOAD, QStringLiteral("Исполнители"));
    // A hidden tab keeps its index, so 2 still means the clients after tab 0 or 1 has been hidden.
    for (int t = 1; t < 4; ++t)
        PageControl->setTabVisible(t, false);

    auto* buttons = new QHBoxLayout;
    UNLOAD_SelectAll = new QCheckBox(QStringLiteral("Отметить все"), this);
    UNLOAD_SelectAll->setObjectName(QStringLiteral("UNLOAD_SelectAll"));
    buttons->addWidget(UNLOAD_SelectAll);
    buttons->addStretch(1);
    // Each call adds its button at the right end, so the order of the calls below is the order on
    // the screen.
    const auto button = [this, buttons](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    UpdateBtn = button(QStringLiteral("Обновить данные"), QStringLiteral("UpdateBtn"));
    ReportBtn = button(QStringLiteral("Сформировать"), QStringLiteral("ReportBtn"));
    SendBtn = button(QStringLiteral("Отправить @"), QStringLiteral("SendBtn"));
    NextBtn = button(QStringLiteral("Подробнее"), QStringLiteral("NextBtn"));
    StartBtn = button(QStringLiteral("Перейти к делу"), QStringLiteral("StartBtn"));
    CancelBtn = button(QStringLiteral("Отмена"), QStringLiteral("CancelBtn"));
    // Hidden explicitly, as child widgets would otherwise appear together with the form. StartBtn
    // comes with the steps, the other four with the lists.
    for (QWidget* w : std::initializer_list<QWidget*>{UNLOAD_SelectAll, UpdateBtn, ReportBtn, SendBtn, StartBtn})
        w->hide();
    col->addLayout(buttons);

    connect(NextBtn, &QPushButton::clicked, this, ui::Guard(this, &TPartnerForm::NextBtnClick));
    connect(StartBtn, &QPushButton::clicked, this, ui::Guard(this, &TPartnerForm::StartBtnClick));
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard(this, &TPartnerForm::LoadData));
    // Wrapped in a lambda because ReportBtnClick returns the path, which a click has no use for.
    connect(ReportBtn, &QPushButton::clicked, this, ui::Guard([this] { ReportBtnClick(); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard(this, &TPartnerForm::SendBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // clicked and not toggled: the setChecked(false) in LoadData must not run the handler.
    connect(UNLOAD_SelectAll, &QCheckBox::clicked, this, ui::Guard(this, &TPartnerForm::UNLOAD_SelectAllClick));
    ui::SetDesignedSize(this, {760, 520});
}

// Fixes the columns that fill writes and Ticked reads: 0 the box, 1 the name, 2 to 5 the tax
// numbers, phone and e-mail. A column moved here has to move in both of them too.
QTableWidget* TPartnerForm::makeGrid(QWidget* page, const QString& caption, const QString& nameHeader, const QString& name)
{
    auto* col = new QVBoxLayout(page);
    col->addWidget(new QLabel(caption, page));
    auto* grid = new QTableWidget(0, 6, page);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({QStringLiteral("Вкл"), nameHeader, QStringLiteral("ИНН"), QStringLiteral("КПП"),
                                     QStringLiteral("Телефон"), QStringLiteral("E-mail")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The texts cannot be edited, so Ticked gives back what was loaded. The check boxes still
    // react, as they need no editor.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(21);
    grid->horizontalHeader()->setStretchLastSection(true);
    // A click on the heading of the boxes ticks or unticks them all.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guard([this](int section) {
        if (section == 0) {
            // setChecked emits no clicked signal, so the handler is called by hand. It works on
            // the current tab, which is the one whose heading was clicked.
            UNLOAD_SelectAll->setChecked(!UNLOAD_SelectAll->isChecked());
            UNLOAD_SelectAllClick();
        }
    }));
    col->addWidget(grid, 1);
    return grid;
}

// Desk is what ReportBtnClick needs to reach a composer. It is a QPointer, so it turns null if the
// desktop is destroyed first.
TPartnerForm* TPartnerForm::Open(TDesktopForm& desk, QAction* command)
{
    return OpenChildWindow<TPartnerForm>(desk.Host(), {.name = QStringLiteral("PartnerForm"), .command = command},
                                         {.prepare = [&desk](TPartnerForm& w) { w.Desk = &desk; },
                                          .load = [](TPartnerForm& w) { w.NextBtn->setFocus(); }});
}

// Reads the file anew at each call, so a changed address counts without reopening the window.
// Trimming keeps stray spaces out of the mailto link.
QString TPartnerForm::PartnerAddress() const
{
    const IniFile config(QDir(ctx().env().ProgramDir).filePath(QStringLiteral("config.ini")));
    return config.readString(QStringLiteral("Service"), QStringLiteral("PartnerMail"), QStringLiteral("partner@kalvaro.example"))
        .trimmed();
}

// The next tab is made visible and current before the old one is hidden, so the tab widget never
// has to pick a neighbour itself. There is no way back to the offer.
void TPartnerForm::NextBtnClick()
{
    PageControl->setTabVisible(1, true);
    PageControl->setCurrentIndex(1);
    PageControl->setTabVisible(0, false);
    NextBtn->hide();
    StartBtn->show();
}

void TPartnerForm::StartBtnClick()
{
    // The list is made of contacts: a user who may not see them gets none.
    if (ctx().session().HideContacts) {
        ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
        return;
    }
    // Loaded before anything is switched: if this throws, the form stays on the steps with
    // StartBtn still there for another try.
    LoadData();
    for (QWidget* w : std::initializer_list<QWidget*>{ReportBtn, SendBtn, UpdateBtn, UNLOAD_SelectAll})
        w->show();
    StartBtn->hide();
    PageControl->setTabVisible(2, true);
    PageControl->setTabVisible(3, true);
    PageControl->setCurrentIndex(2);
    PageControl->setTabVisible(1, false);
}

// Shows the rows with all boxes empty. What was ticked before is not carried over, even for a
// partner that is still in the list.
void TPartnerForm::fill(QTableWidget* grid, const QList<PartnerRow>& rows)
{
    // Rows above the new count go away with their items. In the others setItem replaces the old
    // item, and the table deletes it.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        grid->setItem(r, 0, box);
        const PartnerRow& p = rows[r];
        const QStringList cells = {p.name, p.inn, p.kpp, p.phone, p.email};
        // The texts start one column to the right of the box: c = 0 puts the name in column 1, c =
        // 4 the e-mail in column 5.
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
    }
    grid->resizeColumnsToContents();
    // Has to follow resizeColumnsToContents, which would set the width of the box column as well.
    grid->setColumnWidth(0, 30);
}

void TPartnerForm::LoadData()
{
    PartnerList list(ctx());
    fill(CLT_UNLOAD_Grid, list.Clients());
    fill(WRK_UNLOAD_Grid, list.Performers());
    // The boxes were emptied by fill, so the common box must not stay ticked.
    UNLOAD_SelectAll->setChecked(false);
}

// Changes only the grid of the current tab; ticks in the other one stay. Any tab but the
// performers' counts as the clients'.
void TPartnerForm::UNLOAD_SelectAllClick()
{
    QTableWidget* grid = PageControl->currentWidget() == WRK_UNLOAD ? WRK_UNLOAD_Grid : CLT_UNLOAD_Grid;
    const Qt::CheckState state = UNLOAD_SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, 0)->setCheckState(state);
}

// The braces fill PartnerRow by position, in the order in which fill wrote the cells. fill gives
// every row a box, so item(r, 0) is not null here.
QList<PartnerRow> TPartnerForm::Ticked() const
{
    QList<PartnerRow> rows;
    for (const QTableWidget* grid : {CLT_UNLOAD_Grid, WRK_UNLOAD_Grid})
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->checkState() == Qt::Checked)
                rows.append({grid->item(r, 1)->text(), grid->item(r, 2)->text(), grid->item(r, 3)->text(),
                             grid->item(r, 4)->text(), grid->item(r, 5)->text()});
    return rows;
}

QString TPartnerForm::ReportBtnClick()
{
    // The method is public and can be called without StartBtnClick, so the right is checked here
    // again. The refusal is silent and returns an empty path.
    if (ctx().session().HideContacts)
        return {};
    const QList<PartnerRow> rows = Ticked();
    QString path;
    try {
        path = PartnerList(ctx()).Export(rows, ctx().clock().now().date());
    } catch (const office::OfficeError& e) {
        // Escaped, so that a character such as < in the error text is shown as it is and not taken
        // for markup.
        ShowInformation(QStringLiteral("Ошибка сохранения"), QString::fromUtf8(e.what()).toHtmlEscaped());
        return {};
    } catch (const std::runtime_error& e) {
        ShowInformation(QStringLiteral("Ошибка сохранения"), QString::fromUtf8(e.what()).toHtmlEscaped());
        return {};
    }
    // Without a desktop there is no composer, but the file has been saved, so its path is still
    // returned.
    if (!Desk)
        return path;
    // The composer is only borrowed here and may hold an earlier letter, so it is emptied before
    // the new values are set.
    TOrderToWordForm& composer = Composer(*Desk);
    composer.ClearFields();
    composer.CurMessage->clear();
    composer.Firm.clear();
    composer.ClientNameLabel->setText(kMaker);
    composer.AddRecipient(kMaker, PartnerAddress());
    composer.Faces->setCurrentIndex(0);
    // value(0) gives an empty default where no entry exists, instead of reading out of range.
    composer.PostaLabel->setText(composer.Posta.value(0));
    composer.AddFiles({path});
    // Counts both grids together: 8 clients and 4 performers ticked give "12 шт.".
    const QString count = QString::number(rows.size());
    composer.SendInfo = QStringLiteral("Список контрагентов для партнерства: ") + count + QStringLiteral(" шт.");
    composer.Subj = QStringLiteral("Партнерство");
    composer.MesText = QStringLiteral("Высылаю список контрагентов для рекомендации программы.");
    composer.GetDefaultMessage();
    // The result of exec is not looked at: the path is returned whether or not the mail was sent.
    composer.exec();
    return path;
}

// Subject and body are percent-encoded, because a space, a line break or Cyrillic has no place in
// a link. An & in the user's name becomes %26 and stays in the body instead of starting a new
// field.
void TPartnerForm::SendBtnClick()
{
    const QString body = QStringLiteral("Здравствуйте.\r\n\r\n\r\n\r\nС уважением, ") + ctx().session().UserFullName;
    const QString url = QStringLiteral("mailto:") + PartnerAddress() + QStringLiteral("?subject=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Партнерство"))) + QStringLiteral("&body=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(body));
    ctx().opener().open(url);
}

void TPartnerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // F1 is used up here even when no service address is set; then nothing opens.
    if (e->key() == Qt::Key_F1) {
        const QString home = ctx().env().Settings.serviceUrl(QStringLiteral("/"));
        if (!home.isEmpty())
            ctx().opener().open(home);
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
