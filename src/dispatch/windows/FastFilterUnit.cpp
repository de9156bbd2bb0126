/*
 * Lets the user pick a client or a performer by name and opens the orders journal narrowed to that
 * name. Open creates the window and LoadData fills both lists with active names; typing in a
 * search field moves the selection of its list through Search. ApplyBtnClick takes the name from
 * the page in front, builds a condition with bound values, gives it to the journal and closes the
 * window. The flag m_searching marks a selection made by Search, so that it isn't taken for the
 * user's own pick.
 */
#include "dispatch/windows/FastFilterUnit.h"
#include "ui/TextLimits.h"

#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/LinkLabel.h"
#include "ui/SearchField.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TFastFilterForm::TFastFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Контрагент"));
    resize(420, 200);
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    // Builds one page and stores its widgets in the members passed by reference, so both pages
    // share one layout. Pager must exist by then, as it is the parent of the page.
    const auto page = [this](QWidget*& w, const char* name, QComboBox*& list, const char* listName, QLineEdit*& search,
                             const char* searchName, ui::TLinkLabel*& next, const char* nextName) {
        w = new QWidget(Pager);
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->addWidget(new QLabel(QStringLiteral("Выберите контрагента:"), w));
        auto* row = new QHBoxLayout;
        list = new QComboBox(w);
        list->setObjectName(QString::fromLatin1(listName));
        list->setMaxVisibleItems(10);
        list->setMinimumContentsLength(20);
        // Ties the width to the 20 characters set above rather than to the longest entry, so a
        // long name doesn't stretch the window.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        search = new QLineEdit(w);
        search->setObjectName(QString::fromLatin1(searchName));
        ui::LimitToFormat(search, 60);
        search->setPlaceholderText(QStringLiteral(" Найти"));
        next = new ui::TLinkLabel(QStringLiteral("далее"), w);
        next->setObjectName(QString::fromLatin1(nextName));
        next->hide();
        row->addWidget(list, 1);
        row->addWidget(search);
        row->addWidget(next);
        l->addLayout(row);
        l->addStretch(1);
    };
    page(CLT, "CLT", Client, "Client", ClientSearch, "ClientSearch", NextSearch, "NextSearch");
    page(WRK, "WRK", Worker, "Worker", WorkerSearch, "WorkerSearch", WorkerNext, "WorkerNext");
    Pager->addTab(CLT, QStringLiteral("Клиент"));
    Pager->addTab(WRK, QStringLiteral("Исполнитель"));
    root->addWidget(Pager, 1);
    auto* buttons = new QHBoxLayout;
    ApplyBtn = new QPushButton(QStringLiteral("Применить"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    ApplyBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // Moves the focus a moment after a pick, once control is back in the event loop and the combo
    // box has finished handling it. A second pick in that time restarts the single shot rather
    // than adding another.
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { ApplyBtn->setFocus(); }));
    // The tuples copy the member pointers and the handlers copy them again, so both page calls
    // above must have run first.
    for (auto [list, search, next] :
         {std::tuple{Client, ClientSearch, NextSearch}, std::tuple{Worker, WorkerSearch, WorkerNext}}) {
        ui::FollowSearchFocus(search, next);
        // textEdited fires for the user's typing only, not for text set by code. Each keystroke
        // searches from the top of the list, while the link below goes on from the current entry.
        connect(search, &QLineEdit::textEdited, this, ui::Guard([this, list](const QString& t) { Search(list, t, false); }));
        connect(next, &ui::TLinkLabel::clicked, this, ui::Guard([this, list, search] { Search(list, search->text(), true); }));
        // Only a pick of the user's moves the focus on.
        connect(list, &QComboBox::activated, this, ui::Guard([this] {
            if (!m_searching)
                Timer->start();
        }));
    }
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { ApplyBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Null when the window has no host or its frame is not a TDesktopForm, so callers must check.
TDesktopForm* TFastFilterForm::desk() const
{
    return host() ? qobject_cast<TDesktopForm*>(host()->frame()) : nullptr;
}

// Both lists are cleared first, so a second load doesn't double the names. The first entry added
// to an empty combo box becomes the current one, which means a name is already chosen before the
// user does anything.
void TFastFilterForm::LoadData()
{
    ctx().CheckConnection();
    db::Database& db = ctx().db();
    const QVariant yes = db.dialect().GetBool(true);
    Client->clear();
    {
        db::Query q(db);
        // UserCond follows a finished condition and has to bring its own "and". It limits the
        // clients only; the performers below are all the active ones.
        q.add(QStringLiteral("select distinct Организация from Клиенты where Активно=:Да ") + ctx().session().UserCond);
        q.add(QStringLiteral("order by Организация"));
        q.bind(QStringLiteral("Да"), yes);
        for (q.open(); !q.eof(); q.next())
            Client->addItem(q.str(QStringLiteral("Организация")));
    }
    Worker->clear();
    {
        db::Query q(db, QStringLiteral("select distinct Исполнитель from Исполнители where Активно=:Да order by Исполнитель"));
        q.bind(QStringLiteral("Да"), yes);
        for (q.open(); !q.eof(); q.next())
            Worker->addItem(q.str(QStringLiteral("Исполнитель")));
    }
}

// Selects the first entry that contains the text, upper and lower case alike. Without a match, or
// with an empty text, the selection stays.
void TFastFilterForm::Search(QComboBox* list, const QString& text, bool next)
{
    const QString t = text.toLower();
    if (t.isEmpty())
        return;
    // A continued search starts behind the current entry: from entry 4 it begins at 5, and with
    // nothing selected at -1 + 1 = 0. It does not wrap round at the end.
    for (int i = next ? list->currentIndex() + 1 : 0; i < list->count(); ++i) {
        if (list->itemText(i).toLower().contains(t)) {
            // The flag is up only while setCurrentIndex runs, so handlers called from within it
            // can tell this change from a pick.
            m_searching = true;
            list->setCurrentIndex(i);
            m_searching = false;
            return;
        }
    }
}

// Returns false and leaves the window open when there is no name to filter by. Otherwise it closes
// the window and returns true, even if no journal could be opened.
bool TFastFilterForm::ApplyBtnClick()
{
    const bool clients = Pager->currentWidget() == CLT;
    const QString name = clients ? Client->currentText() : Worker->currentText();
    if (name.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбран <b>контрагент</b>."));
        return false;
    }
    const QVariant yes = ctx().db().dialect().GetBool(true);
    // The orders are matched through the name, so all active clients or performers bearing it are
    // taken together. The name goes in as a bound value, and quotes in it can't break the
    // statement.
    const SqlCondition c =
        clients ? SqlCondition::text(QStringLiteral("Заказы.Клиент_ID in (select ID from Клиенты where Организация="))
                      .addValue(QStringLiteral("Контрагент"), name)
                      .add(QStringLiteral(" and Активно="))
                      .addValue(QStringLiteral("Да"), yes)
                      .add(QStringLiteral(")"))
                : SqlCondition::text(QStringLiteral("Заказы.Исполнитель_ID in (select ID from Исполнители where Исполнитель="))
                      .addValue(QStringLiteral("Контрагент"), name)
                      .add(QStringLiteral(" and Активно="))
                      .addValue(QStringLiteral("Да"), yes)
                      .add(QStringLiteral(")"));
    TDesktopForm* d = desk();
    TOrdersListForm* journal = d ? OpenOrdersJournal(*d) : nullptr;
    if (journal) {
        // Type, condition and hint must all be set before LoadData, which reloads the journal with
        // them.
        journal->Journal().FilterType = TitledSelection;
        journal->Journal().FilterData = c;
        // The hint is cut to 23 characters; a shorter name stays whole.
        journal->Journal().FilterHint = name.left(23);
        journal->LoadData();
    }
    // Comes last, as nothing of the window is used after it.
    CloseWindow();
    return true;
}

// F1 and Escape end here and are not passed on; all other keys go to the base class.
void TFastFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("bystryj_filtr.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TFastFilterForm* TFastFilterForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TFastFilterForm>(host, {.name = QStringLiteral("FastFilterForm"), .command = command},
                                            {.load =
                                                 [](TFastFilterForm& w) {
                                                     // The lists are filled before the button gets the
                                                     // focus, so the window opens ready to apply the
                                                     // current name.
                                                     w.LoadData();
                                                     w.ApplyBtn->setFocus();
                                                 }});
}

}  // namespace kv
