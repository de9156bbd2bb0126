/*
 * Collects the choices for a manager's pay slip on four pages (firm, manager, period, parameters)
 * and has the report made through RunReport. The constructor builds and wires the pages, sets the
 * dates and restores two saved ticks, while LoadData reads the managers and document kinds from
 * the database. The search hides rows of the manager list instead of moving through all of it, so
 * the step to the next match and the final choice both go by which rows are visible. OKBtnClick
 * checks the pages in turn and stores the period and the ticks for next time.
 */
#include "reports/windows/SelectManagerUnit.h"

#include "documents/PDUnit.h"
#include "journal/OrdersFilter.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "reports/ManagerPaySlip.h"
#include "reports/windows/ReportPages.h"
#include "shell/AppContext.h"
#include "shell/WindowProtocol.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/PeriodSheet.h"
#include "ui/SearchField.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// GetLastSelection reads this section and OKBtnClick writes it; the key names must stay the same
// in both places, or a saved tick is not found again.
const QString kManagerSection = QStringLiteral("SelectManagerForm");

QCheckBox* ManagerCheck(const QString& caption, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QDateEdit* DayEdit(const QString& name, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return e;
}

}  // namespace

TSelectManagerForm::TSelectManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Расчетный лист по менеджеру"));
    auto* root = new QVBoxLayout(this);
    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    root->addWidget(Pager, 1);

    {
        const ReportFirmPage firm = AddFirmPage(Pager, true);
        FirmSheet = firm.page;
        Firm = firm.Firm;
        AllFirms = firm.AllFirms;
    }

    ManagerSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ManagerSheet);
        l->addWidget(new QLabel(QStringLiteral("Выберите менеджера:"), ManagerSheet));
        auto* search = new QHBoxLayout;
        SearchField = new QLineEdit(ManagerSheet);
        SearchField->setObjectName(QStringLiteral("SearchField"));
        SearchField->setPlaceholderText(QStringLiteral(" Найти"));
        ui::LimitToFormat(SearchField, 60);
        NextSearch = new ui::TLinkLabel(QStringLiteral("далее"), ManagerSheet);
        NextSearch->setObjectName(QStringLiteral("NextSearch"));
        ui::KeepRoomWhenHidden(NextSearch);
        NextSearch->hide();
        search->addWidget(SearchField, 1);
        search->addWidget(NextSearch);
        l->addLayout(search);
        ManagerGrid = new QTableWidget(0, 2, ManagerSheet);
        ManagerGrid->setObjectName(QStringLiteral("ManagerGrid"));
        ManagerGrid->horizontalHeader()->hide();
        ManagerGrid->verticalHeader()->hide();
        ManagerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ManagerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        ManagerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Column 0 holds only the manager's ID, as item data, and column 1 the name. Rows are
        // selected as a whole, so the user sees one list of names.
        ManagerGrid->setColumnHidden(0, true);
        ManagerGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        l->addWidget(ManagerGrid, 1);
    }
    Pager->addTab(ManagerSheet, QStringLiteral("Менеджер >"));

    {
        // SelectPeriodMenu is made only further down. AddPeriodPage refers to the member itself,
        // so its link finds the menu at the click; a local copy passed here would not do.
        const ReportPeriodPage period = AddPeriodPage(Pager, *this, SelectPeriodMenu);
        PeriodSheet = period.page;
        BeginDate = period.BeginDate;
        EndDate = period.EndDate;
        FastDay = period.FastDay;
        SelectPeriodBtn = period.SelectPeriodBtn;
    }

    ParamSheet = new QWidget;
    {
        auto* l = new QVBoxLayout(ParamSheet);
        OnlyPaid = ManagerCheck(QStringLiteral("Только оплаченные заказы"), QStringLiteral("OnlyPaid"), ParamSheet);
        OnlyPeriodPaid = ManagerCheck(QStringLiteral("Заказы с датой оплаты из заданного периода"), QStringLiteral("OnlyPeriodPaid"), ParamSheet);
        l->addWidget(OnlyPaid);
        l->addWidget(OnlyPeriodPaid);
        auto* doc = new QHBoxLayout;
        DocActionDone = ManagerCheck(QStringLiteral("Выполнено событие:"), QStringLiteral("DocActionDone"), ParamSheet);
        DocActionName = new QComboBox(ParamSheet);
        DocActionName->setObjectName(QStringLiteral("DocActionName"));
        doc->addWidget(DocActionDone);
        doc->addWidget(DocActionName, 1);
        l->addLayout(doc);
        DocActionPanel = new QWidget(ParamSheet);
        DocActionPanel->setObjectName(QStringLiteral("DocActionPanel"));
        {
            auto* p = new QHBoxLayout(DocActionPanel);
            p->setContentsMargins(0, 0, 0, 0);
            DocActionDateFrom = DayEdit(QStringLiteral("DocActionDateFrom"), DocActionPanel);
            DocActionDateTo = DayEdit(QStringLiteral("DocActionDateTo"), DocActionPanel);
            p->addWidget(new QLabel(QStringLiteral("с"), DocActionPanel));
            p->addWidget(DocActionDateFrom);
            p->addWidget(new QLabel(QStringLiteral("по"), DocActionPanel));
            p->addWidget(DocActionDateTo);
            p->addStretch(1);
        }
        ui::KeepRoomWhenHidden(DocActionPanel);
        // Matches the unticked DocActionDone; its toggled handler shows the date range again.
        DocActionPanel->hide();
        l->addWidget(DocActionPanel);
        UserRole = ManagerCheck(QStringLiteral("Указывать роль менеджера в заказе"), QStringLiteral("UserRole"), ParamSheet);
        OnlyOutsiders = ManagerCheck(QStringLiteral("Только привлеченные исполнители"), QStringLiteral("OnlyOutsiders"), ParamSheet);
        l->addWidget(UserRole);
        l->addWidget(OnlyOutsiders);
        l->addStretch(1);
    }
    Pager->addTab(ParamSheet, QStringLiteral("Параметры >"));

    SelectPeriodMenu = MakePeriodMenu(this, true, [this](int code) { SetPeriod(code); });

    auto* bottom = new QHBoxLayout;
    // The stretch goes in first, and AddReportFoot appends its buttons after it, which pushes them
    // to the right edge.
    bottom->addStretch(1);
    const ReportFoot foot = AddReportFoot(this, root, bottom, true, true);
    OKBtn = foot.OKBtn;
    PrintOutBtn = foot.PrintOutBtn;
    CancelBtn = foot.CancelBtn;
    Timer = foot.Timer;

    FillOwnFirms(ctx, Firm);
    const QDate today = ctx.clock().now().date();
    BeginDate->setDate(ctx.env().CurBeginDate.isValid() ? ctx.env().CurBeginDate.date() : today);
    EndDate->setDate(ctx.env().CurEndDate.isValid() ? ctx.env().CurEndDate.date() : today);
    // Copied from the period, so both period dates have to be set before this.
    DocActionDateFrom->setDate(BeginDate->date());
    DocActionDateTo->setDate(EndDate->date());
    Pager->setCurrentWidget(FirmSheet);

    // The two payment conditions exclude each other, though both may be off. Ticking one unticks
    // the other, whose handler then gets on = false and does nothing, so the pair cannot call each
    // other in a loop.
    connect(OnlyPaid, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            OnlyPeriodPaid->setChecked(false);
    });
    connect(OnlyPeriodPaid, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            OnlyPaid->setChecked(false);
    });
    // Each tick sets the event dates anew from the period page. Later changes of the period do not
    // reach them; unticking and ticking again does. Where no document kind is chosen yet, the
    // first in the list is taken.
    connect(DocActionDone, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            if (DocActionName->currentIndex() < 0 && DocActionName->count() > 0)
                DocActionName->setCurrentIndex(0);
            DocActionDateFrom->setDate(BeginDate->date());
            DocActionDateTo->setDate(EndDate->date());
        }
        DocActionPanel->setVisible(on);
    });
    // Picking a kind implies the condition, so it ticks the box. If it was ticked already, toggled
    // does not fire and the dates the user entered stay. The timer then moves the focus to the OK
    // button, as after picking a firm.
    connect(DocActionName, &QComboBox::activated, this, ui::Guard([this] {
        DocActionDone->setChecked(true);
        Timer->start();
    }));
    ui::FollowSearchFocus(SearchField, NextSearch);
    connect(SearchField, &QLineEdit::textChanged, this, [this] { filterManagers(); });
    connect(NextSearch, &ui::TLinkLabel::clicked, this, ui::Guard(this, &TSelectManagerForm::NextSearchClick));
    connect(ManagerGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { OKBtnClick(false); }));
    WireReportFoot(*this, foot, Firm, Pager, FirmSheet, [this](bool print) { OKBtnClick(print); });
    // Comes after the connections; AllFirms is already tied to the firm box, so restoring its tick
    // also disables that box.
    GetLastSelection();
    ui::SetDesignedSize(this, {460, 400});
}

// Without a work folder there is no properties file to read, and the boxes keep their unticked
// state. A missing key counts as false.
void TSelectManagerForm::GetLastSelection()
{
    if (ctx().env().WorkDir.isEmpty())
        return;
    const IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
    AllFirms->setChecked(ini.readBool(kManagerSection, QStringLiteral("AllFirms"), false));
    UserRole->setChecked(ini.readBool(kManagerSection, QStringLiteral("UserRole"), false));
}

// Can be called again: both lists are emptied before they are filled. Only active managers and
// active document kinds are read, with the truth value taken from the database dialect because
// databases store booleans differently.
void TSelectManagerForm::LoadData()
{
    ManagerGrid->clearContents();
    ManagerGrid->setRowCount(0);
    const QVariant yes = ctx().dialect().GetBool(true);
    db::Query q(ctx().db(), QStringLiteral("select ID, ФИО from Пользователи where Active=:Да order by ФИО"));
    q.bind(QStringLiteral("Да"), yes).open();
    for (; !q.eof(); q.next()) {
        const int r = ManagerGrid->rowCount();
        ManagerGrid->insertRow(r);
        auto* id = new QTableWidgetItem;
        // The ID travels as item data, not as text; OKBtnClick reads it back from column 0 under
        // the same role.
        id->setData(Qt::UserRole, q.integer(QStringLiteral("ID")));
        ManagerGrid->setItem(r, 0, id);
        ManagerGrid->setItem(r, 1, new QTableWidgetItem(q.str(QStringLiteral("ФИО"))));
    }
    if (ManagerGrid->rowCount() > 0)
        ManagerGrid->selectRow(0);
    DocActionName->clear();
    db::Query k(ctx().db(), QStringLiteral("select ID, ВидДока from ВидыДокументов where Активно=:Да order by ВидДока"));
    k.bind(QStringLiteral("Да"), yes).open();
    for (; !k.eof(); k.next())
        DocActionName->addItem(k.str(QStringLiteral("ВидДока")), k.integer(QStringLiteral("ID")));
    // Adding the first item to an empty combo box makes it current. This undoes that, so that a
    // kind counts as chosen only after the user picks one or ticks DocActionDone.
    DocActionName->setCurrentIndex(-1);
}

// Hides the rows whose name does not contain the text, ignoring case, and selects the first one
// left. If rows 2 and 4 of five match, 0, 1 and 3 are hidden and row 2 is selected. An empty text
// matches every row, so clearing the field brings back the whole list with its first row selected.
void TSelectManagerForm::filterManagers()
{
    const QString text = SearchField->text().trimmed().toLower();
    int first = -1;
    for (int r = 0; r < ManagerGrid->rowCount(); ++r) {
        const QTableWidgetItem* it = ManagerGrid->item(r, 1);
        const bool match = text.isEmpty() || (it && it->text().toLower().contains(text));
        ManagerGrid->setRowHidden(r, !match);
        if (match && first < 0)
            first = r;
    }
    // With no match the selection is cleared, so that chosenManager finds nobody and a manager who
    // is no longer visible cannot get into the report.
    if (first >= 0)
        ManagerGrid->selectRow(first);
    else
        ManagerGrid->clearSelection();
}

// Does not compare names again: visible rows are the matches that filterManagers left. From row 2,
// with 4 the other match, it selects 4; a further call finds nothing below and leaves row 4
// selected.
void TSelectManagerForm::NextSearchClick()
{
    const int from = ManagerGrid->currentRow();
    for (int r = from + 1; r < ManagerGrid->rowCount(); ++r) {
        if (!ManagerGrid->isRowHidden(r)) {
            ManagerGrid->selectRow(r);
            ManagerGrid->scrollToItem(ManagerGrid->item(r, 1), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

// Goes by the selection and not by the current row, because clearSelection leaves the current row
// in place. Hidden rows are passed over, and -1 means no visible manager is selected.
int TSelectManagerForm::chosenManager() const
{
    const QList<QTableWidgetItem*> chosen = ManagerGrid->selectedItems();
    for (const QTableWidgetItem* it : chosen) {
        const int r = it->row();
        if (!ManagerGrid->isRowHidden(r))
            return r;
    }
    return -1;
}

void TSelectManagerForm::SetPeriod(int p)
{
    QDate first, last;
    // The preset is worked out with the year of the begin date: with 15.03.2023 there, 2023 is
    // passed even if today is in a later year. When the function returns false both dates stay as
    // they are.
    if (FilterPeriodDays(p, BeginDate->date().year(), ctx().clock().now().date(), &first, &last)) {
        BeginDate->setDate(first);
        EndDate->setDate(last);
    }
}

bool TSelectManagerForm::OKBtnClick(bool print)
{
    // An empty list ends here quietly, before RunReport checks the connection or the right.
    if (ManagerGrid->rowCount() == 0)
        return false;
    // Filled by check and read by make through references; RunReport calls both before it returns,
    // so the local variable lives long enough.
    report::PaySlipRequest r;
    const auto check = [&] {
        // The tests follow the order of the pages and stop at the first gap, each bringing up the
        // page to be completed before its message. The request and the stored period are written
        // only after all of them pass.
        const int row = chosenManager();
        if (row < 0) {
            Pager->setCurrentWidget(ManagerSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбран <b>менеджер</b>."));
            return false;
        }
        // With all firms ticked the firm box is disabled and may be empty, so it is not asked for.
        if (!AllFirms->isChecked() && Firm->currentIndex() < 0) {
            TellNoFirm(ctx(), Pager, FirmSheet);
            return false;
        }
        // Ticking the box picks the first kind by itself, so this catches the case of an empty
        // list of kinds, or of a list loaded again while the box was ticked.
        if (DocActionDone->isChecked() && DocActionName->currentIndex() < 0) {
            Pager->setCurrentWidget(ParamSheet);
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбран <b>вид документа</b>."));
            return false;
        }
        ctx().env().CurBeginDate = QDateTime(BeginDate->date(), QTime(0, 0));
        ctx().env().CurEndDate = QDateTime(EndDate->date(), QTime(0, 0));
        r.managerId = ManagerGrid->item(row, 0)->data(Qt::UserRole).toInt();
        r.managerName = ManagerGrid->item(row, 1)->text();
        report::SalarySelection& s = r.selection;
        s.begin = BeginDate->date();
        s.end = EndDate->date();
        s.byPayment = OnlyPeriodPaid->isChecked();
        s.onlyPaid = OnlyPaid->isChecked();
        s.onlyOutsiders = OnlyOutsiders->isChecked();
        s.allFirms = AllFirms->isChecked();
        // Filled in even when allFirms is set, and the document kind and dates likewise without
        // docEvent; the flags tell whether these values are meant to count.
        s.firmId = Firm->currentData().toInt();
        s.docEvent = DocActionDone->isChecked();
        s.docKindId = DocActionName->currentData().toInt();
        s.docFrom = DocActionDateFrom->date();
        s.docTo = DocActionDateTo->date();
        r.docKindName = DocActionName->currentText();
        r.userRole = UserRole->isChecked();
        r.toPrint = print;
        return true;
    };
    const auto make = [&] {
        report::MakePaySlip(ctx(), r);
    };
    // Runs only after the report was made, so a cancelled or failed attempt does not change the
    // saved ticks.
    const auto done = [&] {
        if (!ctx().env().WorkDir.isEmpty()) {
            IniFile ini(QDir(ctx().env().WorkDir).filePath(kPropertiesFile));
            ini.writeBool(kManagerSection, QStringLiteral("AllFirms"), AllFirms->isChecked());
            ini.writeBool(kManagerSection, QStringLiteral("UserRole"), UserRole->isChecked());
        }
    };
    return RunReport(ctx(), {.right = QStringLiteral("ACCESS_REPORT_SALARY"), .check = check, .make = make, .done = done});
}

// Sees the keys that the focused child did not use up itself. Whatever is not handled here must go
// on to TChildForm, hence the break instead of a return in the cases that do not apply.
void TSelectManagerForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F1: {
        OpenHelpPage(ctx(), QStringLiteral("raschetnyj_list_po_menedzheru.html"));
        return;
    }
    case Qt::Key_Home:
        // The first manager, unless the list itself takes the key.
        if (Pager->currentWidget() == ManagerSheet && !ManagerGrid->hasFocus() && ManagerGrid->rowCount() > 0) {
            ManagerGrid->selectRow(0);
            ManagerGrid->scrollToItem(ManagerGrid->item(0, 1));
            return;
        }
        break;
    case Qt::Key_F3:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // Without a search text there is no next match to go to, and the key is left to the base
        // class.
        if (Pager->currentWidget() == ManagerSheet && !SearchField->text().trimmed().isEmpty()) {
            NextSearchClick();
            return;
        }
        break;
    default:
        break;
    }
    TChildForm::keyPressEvent(e);
}

// Passes only a load step, as the constructor has already set the title, the firms and the dates.
TSelectManagerForm* TSelectManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TSelectManagerForm>(
        host, {.name = QStringLiteral("SelectManagerForm"), .command = command, .buttonCaption = QStringLiteral("Расчетный лист по менеджеру")},
        {.load = [](TSelectManagerForm& w) { w.LoadData(); }});
}

}  // namespace kv
