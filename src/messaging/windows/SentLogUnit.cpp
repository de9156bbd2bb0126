/*
 * Shows the log of sent letters in a child window, filtered by a span of days and a search text.
 * The controls feed LoadLog, which queries with the current dates and text and rebuilds the table
 * from the result. The links set both dates through SetDays and then load explicitly, while a date
 * edited by hand reloads through its change signal. The m_setting flag, shared by SetDays and the
 * date handlers, keeps the first path from also triggering the second. The constructor loads
 * nothing, so whoever creates the window must call LoadLog, as Open does.
 */
#include "messaging/windows/SentLogUnit.h"

#include "messaging/SentLog.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSentLogForm::TSentLogForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Журнал отправленных писем"));
    auto* root = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    const auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    DateFrom = dateEdit("DateFrom");
    DateTo = dateEdit("DateTo");
    TodayLink = new ui::TLinkLabel(QStringLiteral("Сегодня"), this);
    YesterdayLink = new ui::TLinkLabel(QStringLiteral("Вчера"), this);
    AllLink = new ui::TLinkLabel(QStringLiteral("Все"), this);
    AllPeriod = new QCheckBox(QStringLiteral("За весь период"), this);
    AllPeriod->setObjectName(QStringLiteral("AllPeriod"));
    period->addWidget(new QLabel(QStringLiteral("c"), this));
    period->addWidget(DateFrom);
    period->addWidget(new QLabel(QStringLiteral("по"), this));
    period->addWidget(DateTo);
    period->addWidget(TodayLink);
    period->addWidget(YesterdayLink);
    period->addWidget(AllLink);
    period->addStretch(1);
    period->addWidget(AllPeriod);
    period->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    period->addWidget(Search);
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    period->addWidget(FindBtn);
    root->addLayout(period);
    root->addWidget(new QLabel(QStringLiteral("Отправленные:"), this));
    Actions = new QTableWidget(0, 5, this);
    Actions->setObjectName(QStringLiteral("Actions"));
    Actions->setHorizontalHeaderLabels({QStringLiteral("Дата/время"), QStringLiteral("Кому"),
                                        QStringLiteral("Тема / сообщение"), QStringLiteral("Файлы"),
                                        QStringLiteral("Отправитель")});
    QFont bold = Actions->font();
    bold.setBold(true);
    // Header items exist only once setHorizontalHeaderLabels has created them, so this loop must
    // stay after that call; otherwise horizontalHeaderItem returns null.
    for (int c = 0; c < Actions->columnCount(); ++c)
        Actions->horizontalHeaderItem(c)->setFont(bold);
    Actions->horizontalHeader()->setStretchLastSection(true);
    Actions->verticalHeader()->hide();
    Actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Actions->setSelectionBehavior(QAbstractItemView::SelectRows);
    Actions->setWordWrap(true);
    root->addWidget(Actions, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    bottom->addWidget(CloseBtn);
    root->addLayout(bottom);

    const QDate today = ctx.clock().today();
    // Runs before the signals are connected, so building the window causes no query.
    SetDays(today, today);
    // Passes false whatever AllPeriod says; the checkbox is read only when FindBtn is clicked.
    const auto reload = [this] {
        if (!m_setting)
            ui::RunGuarded([this] { LoadLog(false); });
    };
    connect(DateFrom, &QDateEdit::dateChanged, this, reload);
    connect(DateTo, &QDateEdit::dateChanged, this, reload);
    connect(TodayLink, &ui::TLinkLabel::clicked, this, [this] {
        // The clock is read again on each click, so a window left open past midnight still gets
        // the current day. The explicit this-> is needed because the constructor's ctx parameter
        // hides the method and is not captured.
        const QDate d = this->ctx().clock().today();
        SetDays(d, d);
        ui::RunGuarded([this] { LoadLog(false); });
    });
    connect(YesterdayLink, &ui::TLinkLabel::clicked, this, [this] {
        const QDate d = this->ctx().clock().today().addDays(-1);
        SetDays(d, d);
        ui::RunGuarded([this] { LoadLog(false); });
    });
    connect(AllLink, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The dates shown come from SentLogPeriod, and the load itself is asked for with all set
        // to true.
        const auto [from, to] = SentLogPeriod(this->ctx());
        SetDays(from, to);
        LoadLog(true);
    }));
    connect(FindBtn, &QPushButton::clicked, this, ui::Guard([this] { LoadLog(AllPeriod->isChecked()); }));
    // Typing alone does not query; Enter goes through the button, so both ways honour AllPeriod.
    connect(Search, &QLineEdit::returnPressed, FindBtn, &QPushButton::click);
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard(this, &TChildForm::CloseWindow));
    ui::SetDesignedSize(this, {900, 480});
}

TSentLogForm* TSentLogForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TSentLogForm>(host, {.name = QStringLiteral("SentLogForm"), .single = true, .command = command},
                                         {.load = [](TSentLogForm& w) {
                                             w.LoadLog(false);
                                             w.Actions->setFocus();
                                         }});
}

// Changes both dates without loading, so callers load afterwards. Without the flag, going from
// 10–10 to 9–9 would first query the half-set span 9–10 and then query again for 9–9.
void TSentLogForm::SetDays(const QDate& from, const QDate& to)
{
    m_setting = true;
    DateFrom->setDate(from);
    DateTo->setDate(to);
    m_setting = false;
}

void TSentLogForm::LoadLog(bool all)
{
    // The query comes before the table is touched, so if it throws, the old rows stay on screen.
    const QList<SentLogRow> rows = LoadSentLog(ctx(), DateFrom->date(), DateTo->date(), all, Search->text());
    // Dropping to zero rows first deletes the old items and their selection, so nothing carries
    // over to the new result.
    Actions->setRowCount(0);
    Actions->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SentLogRow& r = rows[i];
        // The table takes ownership of the item; the pointer is returned only so that the caller
        // can add data or a tool tip. Filling by index i relies on sorting being off, since a
        // sorted table could move rows halfway through.
        const auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            Actions->setItem(i, column, item);
            return item;
        };
        // The record's ID travels in the first cell's user data, as no column shows it.
        cell(0, r.SendDate.toString(QStringLiteral("dd.MM.yyyy  hh:mm")))->setData(Qt::UserRole, r.ID);
        cell(1, r.EMail);
        cell(2, r.Topic())->setToolTip(r.MesText);
        cell(3, r.Files());
        cell(4, r.Sender);
    }
    // Columns go first: with word wrap on, the height a row needs depends on the final column
    // widths.
    Actions->resizeColumnsToContents();
    Actions->resizeRowsToContents();
}

// Escape and F1 are consumed here; other keys go on to the base class.
void TSentLogForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zhurnal_otpravlennykh_pisem.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
