/*
 * Edits the token of the tracking account and, in a grid, which vehicle each of the account's
 * units belongs to. LoadData fills the token field and hands over to SignIn, which rebuilds the
 * grid from the service's units and the stored bindings. Picking or unbinding a vehicle changes
 * only the grid: the result waits in hidden column 3 until Store writes it along with the token.
 * The text of column 2 is state too, since CheckRepeats and Unbind compare it, so showVehicle and
 * showNone are the two places that write it.
 */
#include "fleet/windows/WialonSettingsUnit.h"

#include "fleet/TrackerBindings.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/ServiceSecrets.h"
#include "shell/UserMessages.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The colour of a unit's name while no vehicle is bound to it; showVehicle turns the name black
// again.
const QColor kFreeUnit(0, 179, 0);
// Both what a row without a vehicle shows and the mark by which Unbind knows there is nothing to
// undo, so the two uses must share this constant.
const QString kNone = QStringLiteral("—");

}  // namespace

TWialonSettingsForm::TWialonSettingsForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Токен:"), this));
    Token = new QLineEdit(this);
    Token->setObjectName(QStringLiteral("Token"));
    // The token opens the account: typed or pasted, never shown.
    Token->setEchoMode(QLineEdit::Password);
    ui::LimitToFormat(Token, 255);
    top->addWidget(Token, 1);
    SID = new QLabel(this);
    SID->setObjectName(QStringLiteral("SID"));
    SID->setTextFormat(Qt::PlainText);
    top->addWidget(SID);
    v->addLayout(top);

    // Column 0 holds the unit's ID and column 3 the unsaved change: empty for a row left alone, a
    // vehicle ID for a new binding, "-1" for a removed one. Both are hidden but Store reads them,
    // so they can't be dropped as unused. Column 3 does not hold the binding that was loaded.
    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("ID объекта"), QStringLiteral("Объект Wialon"), QStringLiteral("Транспорт"), QStringLiteral("ID а/м")});
    Grid->setColumnHidden(0, true);
    Grid->setColumnHidden(3, true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    Grid->horizontalHeader()->setFont(bold);
    // This column is drawn as HTML, which is why showVehicle escapes the make and the number
    // before it adds its own tags.
    Grid->setItemDelegateForColumn(2, new ui::THtmlDelegate(Grid));
    // An item view gets its mouse events on the viewport, so a filter on Grid itself would miss
    // the right click that unbinds.
    Grid->viewport()->installEventFilter(this);
    v->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    RefreshBtn = new QPushButton(QStringLiteral("Обновить"), this);
    RefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    ApplyBtn = new QPushButton(QStringLiteral("Записать"), this);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(RefreshBtn);
    buttons->addStretch(1);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);

    connect(RefreshBtn, &QPushButton::clicked, this, ui::Guard([this] { LoadData(); }));
    connect(ApplyBtn, &QPushButton::clicked, this, ui::Guard([this] { Store(false); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { Store(true); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // An edit of the token signs in at once, with no button to press. LoadData also sets the text,
    // and without the m_loading check that would sign in a second time, next to LoadData's own
    // call.
    connect(Token, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            ui::RunGuarded([this] { SignIn(); });
    });
    // Only a click on the unit's name opens the picker; a click on the vehicle just selects the
    // row.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 1)
            ui::RunGuarded([this, row] { PickVehicle(row); });
    });
    // The same name under which PickVehicle opens the picker; the two have to change together.
    DependentWindows = {QStringLiteral("SelectWialonTransportForm")};
    fitColumns();
    ui::SetDesignedSize(this, {520, 420});
}

TWialonSettingsForm* TWialonSettingsForm::Open(TChildWindowHost& host, QAction* command)
{
    // The focus starts on the cancel button, so stray typing doesn't land in the token field,
    // where a change would start a sign-in.
    return OpenChildWindow<TWialonSettingsForm>(host, {.name = QStringLiteral("WialonSettingsForm"), .command = command},
                                                {.prepare = [](TWialonSettingsForm& w) {
                                                     w.setWindowTitle(QStringLiteral("Настройки Wialon"));
                                                 },
                                                 .load = [](TWialonSettingsForm& w) { w.CancelBtn->setFocus(); },
                                                 .after = [](TWialonSettingsForm& w) { w.LoadData(); }});
}

void TWialonSettingsForm::LoadData()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out, an exception from the secret store or from SignIn
    // included.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    m_loading = true;
    Token->setEnabled(false);
    // With no token stored the field becomes empty, and the check below then skips the sign-in and
    // leaves the grid as it is.
    Token->setText(ctx().secrets().Read(tracker::TokenKey(ctx())).value_or(QString()));
    Token->setEnabled(true);
    m_loading = false;
    if (!Token->text().isEmpty())
        SignIn();
}

// Runs for a loaded token as well as for each edit of the field. The units are asked for only once
// the sign-in has left a session in WialonSID, and the grid is touched only once they have
// arrived, so a failure at either step keeps the rows and their unsaved changes.
void TWialonSettingsForm::SignIn()
{
    ExtractData& x = ctx().extractData();
    const QString account = x.WialonSignIn(Token->text());
    SID->setText(account);
    if (x.WialonSID.isEmpty())
        return;  // a refused token leaves the list as it was
    const auto units = x.WialonUnits();
    if (!units)
        return;
    // Going through zero rows deletes the old items, and with them the changes in column 3 that
    // were not stored. Setting the new count alone would keep the items of the rows that remain.
    Grid->setRowCount(0);
    Grid->setRowCount(int(units->size()));
    for (int r = 0; r < units->size(); ++r) {
        const auto& [id, name] = (*units)[r];
        Grid->setItem(r, 0, new QTableWidgetItem(id));
        auto* unit = new QTableWidgetItem(name);
        QFont f = unit->font();
        f.setBold(true);
        unit->setFont(f);
        Grid->setItem(r, 1, unit);
        // Created empty, meaning no change, even when a binding is found below. SetVehicle, Unbind
        // and CheckRepeats write into this item without testing for it, so each row needs one.
        Grid->setItem(r, 3, new QTableWidgetItem);
        if (const auto vehicle = tracker::VehicleOfUnit(ctx(), id))
            showVehicle(r, vehicle->id, vehicle->make, vehicle->number);
        else
            showNone(r);
    }
    fitColumns();
}

// Column 1 gets the wider of its contents and its caption. With contents of 80 pixels and a
// caption of 90, that is max(80, 90 + 12) + 10 = 112. The caption is measured in the header's own
// font, which is bold, and column 2 stretches over what is left.
void TWialonSettingsForm::fitColumns()
{
    // The units' names and the header, plus 10 pixels.
    Grid->resizeColumnToContents(1);
    const QFontMetrics header(Grid->horizontalHeader()->font());
    const int caption = header.horizontalAdvance(QStringLiteral("Объект Wialon")) + 12;
    Grid->setColumnWidth(1, std::max(Grid->columnWidth(1), caption) + 10);
}

void TWialonSettingsForm::changeEvent(QEvent* e)
{
    TChildForm::changeEvent(e);
    // The widths were measured in the old font or style and have to be taken again.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fitColumns();
}

// Changes the look of the row only; the caller decides whether column 3 records a change. SignIn
// leaves it empty for a stored binding, SetVehicle fills it. The item of column 1 must exist
// already, as its colour is set here.
void TWialonSettingsForm::showVehicle(int row, int vehicleId, const QString& make, const QString& number)
{
    Q_UNUSED(vehicleId);
    auto* cell = new QTableWidgetItem(QStringLiteral("<b>") + make.toHtmlEscaped() + QStringLiteral("</b> [") +
                                      number.toHtmlEscaped() + u']');
    cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->setItem(row, 2, cell);
    Grid->item(row, 1)->setForeground(QColor(Qt::black));
}

void TWialonSettingsForm::showNone(int row)
{
    auto* cell = new QTableWidgetItem(kNone);
    cell->setTextAlignment(Qt::AlignCenter);
    Grid->setItem(row, 2, cell);
    Grid->item(row, 1)->setForeground(kFreeUnit);
}

// Rows are matched by the text shown and not by ID, because a binding loaded by SignIn has no ID
// in column 3. If rows 0 and 3 both show "<b>A</b> [12]" and CurRow is 3, row 0 goes back to the
// dash and its column 3 is emptied, so Store passes on a change for row 3 alone.
void TWialonSettingsForm::CheckRepeats(int CurRow)
{
    const QString shown = Grid->item(CurRow, 2) ? Grid->item(CurRow, 2)->text() : QString();
    for (int r = 0; r < Grid->rowCount(); ++r) {
        if (r == CurRow || !Grid->item(r, 2) || Grid->item(r, 2)->text() != shown)
            continue;
        showNone(r);
        Grid->item(r, 3)->setText(QString());
    }
}

// The picker's answer comes here later, so the row is checked against the grid as it is now. A
// vehicle that is not found in the table leaves the row untouched. CheckRepeats comes last because
// it compares the other rows with the text showVehicle has just set.
void TWialonSettingsForm::SetVehicle(int row, int vehicleId)
{
    if (row < 0 || row >= Grid->rowCount())
        return;
    db::Query q(ctx().db(), QStringLiteral("select Марка, Номер from Авто where ID=:ID"));
    q.bind(QStringLiteral("ID"), vehicleId).open();
    if (q.eof())
        return;
    showVehicle(row, vehicleId, q.str(QStringLiteral("Марка")), q.str(QStringLiteral("Номер")));
    Grid->item(row, 3)->setText(QString::number(vehicleId));
    CheckRepeats(row);
}

void TWialonSettingsForm::PickVehicle(int row)
{
    if (!host() || row < 0 || row >= Grid->rowCount())
        return;
    // The picker may outlive this window; the guarded pointer turns its answer into nothing once
    // the form is gone.
    QPointer<TWialonSettingsForm> self(this);
    TSelectTransportForm::Open(*host(), QStringLiteral("SelectWialonTransportForm"), Ref(), 50,
                               [self, row](int id, const QString&) {
                                   if (self)
                                       self->SetVehicle(row, id);
                               });
}

// Does nothing for a row out of range, which includes the -1 of a click below the last row, or for
// one that already shows the dash. Otherwise it asks first, then records "-1" for Store.
void TWialonSettingsForm::Unbind(int row)
{
    if (row < 0 || row >= Grid->rowCount() || !Grid->item(row, 2) || Grid->item(row, 2)->text() == kNone)
        return;
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите <b>отменить привязку</b> транспортного средства?")))
        return;
    showNone(row);
    Grid->item(row, 3)->setText(QStringLiteral("-1"));
}

// A token that can't be kept brings only a message, and the bindings are saved all the same. The
// window closes after SaveBindings has returned, so an exception there leaves it open with the
// changes still in the grid.
void TWialonSettingsForm::Store(bool closeAfter)
{
    if (!ctx().secrets().Write(tracker::TokenKey(ctx()), Token->text().trimmed()))
        ctx().messages().ShowInformation(windowTitle(), ServiceSecrets::NotRememberedText());
    QList<tracker::BindingChange> changes;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QString change = Grid->item(r, 3) ? Grid->item(r, 3)->text() : QString();
        if (change.isEmpty() || !Grid->item(r, 0))
            continue;
        changes.append({Grid->item(r, 0)->text(), change == u"-1" ? -1 : change.toInt()});
    }
    tracker::SaveBindings(ctx(), changes);
    if (closeAfter)
        CloseWindow();
}

void TWialonSettingsForm::keyPressEvent(QKeyEvent* e)
{
    // Escape acts like the cancel button: it closes without calling Store.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("wialon.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

bool TWialonSettingsForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == Grid->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // The position is relative to the viewport, which is what rowAt expects.
        const int row = Grid->rowAt(static_cast<QMouseEvent*>(e)->position().toPoint().y());
        ui::RunGuarded([this, row] { Unbind(row); });
        // The release is used up here and does not reach the grid.
        return true;
    }
    return TChildForm::eventFilter(o, e);
}

}  // namespace kv
