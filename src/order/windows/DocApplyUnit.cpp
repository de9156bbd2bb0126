/*
 * Edits document marks in one table and applies the changed rows to the orders ticked in another.
 * OpenDocApply takes the journal's current order as the source of the marks and its selection as
 * the targets. LoadDocData and LoadOrderList fill the tables, docItemChanged keeps tick and date
 * in step and collects changed rows in m_changed, and OKBtnClick turns those rows into marks for
 * ApplyDocumentMarks. The flag m_loading separates changes made by code from those made by the
 * user.
 */
#include "order/windows/DocApplyUnit.h"

#include "journal/windows/JournalCommands.h"
#include "order/BulkOrders.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order must match the header labels in the constructor. ColKind and ColAction are hidden and
// carry numbers as text, which OKBtnClick reads back; ColCount is the number of columns.
enum DocColumn { ColKind, ColName, ColNumber, ColNote, ColDone, ColDate, ColAction, ColCount };

QTableWidgetItem* readOnly(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

// The box can be toggled, but the cell opens no text editor.
QTableWidgetItem* check(bool on)
{
    auto* i = new QTableWidgetItem;
    i->setFlags((i->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return i;
}

}  // namespace

TDocApplyForm::TDocApplyForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Документы по выбранным заказам"));
    auto* column = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    column->addWidget(pages, 1);

    auto* docPage = new QWidget(pages);
    auto* docLayout = new QVBoxLayout(docPage);
    docLayout->addWidget(new QLabel(QStringLiteral("Контроль движения документов:"), docPage));
    DocGrid = new QTableWidget(0, ColCount, docPage);
    DocGrid->setObjectName(QStringLiteral("DocGrid"));
    DocGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование документа"), QStringLiteral("№ документа"),
                                        QStringLiteral("Примечание"), QStringLiteral("Выполнено"), QStringLiteral("Дата"),
                                        QString()});
    DocGrid->setColumnHidden(ColKind, true);
    DocGrid->setColumnHidden(ColAction, true);
    DocGrid->verticalHeader()->hide();
    DocGrid->horizontalHeader()->setSectionResizeMode(ColNumber, QHeaderView::Stretch);
    // The designed widths, wider where a header needs it at a larger font.
    const std::pair<int, int> widths[] = {{ColName, 300}, {ColNote, 270}, {ColDone, 110}, {ColDate, 110}};
    // A header text 100 pixels wide needs 124 with the margin, so a column designed at 110 becomes
    // 124, while one designed at 300 stays at 300.
    for (const auto& [column, width] : widths) {
        const QString title = DocGrid->horizontalHeaderItem(column)->text();
        const int needed = DocGrid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 24;
        DocGrid->setColumnWidth(column, std::max(width, needed));
    }
    // The stretched number column keeps room for its header.
    DocGrid->horizontalHeader()->setMinimumSectionSize(
        DocGrid->horizontalHeader()->fontMetrics().horizontalAdvance(DocGrid->horizontalHeaderItem(ColNumber)->text()) + 24);
    docLayout->addWidget(DocGrid, 1);
    pages->addTab(docPage, QStringLiteral("Документы >"));

    auto* orderPage = new QWidget(pages);
    auto* orderLayout = new QVBoxLayout(orderPage);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Применить для заказов:"), orderPage), 1);
    SelectAll = new QCheckBox(QStringLiteral("Отметить все"), orderPage);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    SelectAll->setChecked(true);
    head->addWidget(SelectAll);
    orderLayout->addLayout(head);
    Grid = new QTableWidget(0, 3, orderPage);
    Grid->setObjectName(QStringLiteral("Grid"));
    // Column 0 holds the order id, which OKBtnClick reads back; column 1 is the tick and column 2
    // the description.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    orderLayout->addWidget(Grid, 1);
    pages->addTab(orderPage, QStringLiteral("Заказы >"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TDocApplyForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TChildForm::CloseWindow));
    // QTableWidget emits itemChanged for changes made by code too, so code that alters DocGrid
    // must raise m_loading first.
    connect(DocGrid, &QTableWidget::itemChanged, this, &TDocApplyForm::docItemChanged);
    // The link runs one way: unticking a single order leaves SelectAll as it is.
    connect(SelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < Grid->rowCount(); ++r)
            Grid->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    ui::SetDesignedSize(this, {920, 380});
}

void TDocApplyForm::LoadDocData(int orderId)
{
    Order_ID = orderId;
    // Placing a cell emits itemChanged. Without the flag docItemChanged would run on a half-built
    // row, reach for cells that do not exist yet, and count the row as edited.
    m_loading = true;
    // The set holds row numbers, which mean nothing once the table is refilled.
    m_changed.clear();
    DocGrid->setRowCount(0);
    // Only active document kinds get a row, whether or not the order has a mark for them.
    db::Query kinds(ctx().db(), QStringLiteral("select ID, ВидДока, DocAction from ВидыДокументов where Активно=:A order by ВидДока"));
    kinds.bind(QStringLiteral("A"), true);
    for (kinds.open(); !kinds.eof(); kinds.next()) {
        const int row = DocGrid->rowCount();
        DocGrid->insertRow(row);
        const int kind = kinds.integer(QStringLiteral("ID"));
        DocGrid->setItem(row, ColKind, readOnly(QString::number(kind)));
        DocGrid->setItem(row, ColName, readOnly(kinds.str(QStringLiteral("ВидДока"))));
        DocGrid->setItem(row, ColAction, readOnly(QString::number(kinds.integer(QStringLiteral("DocAction")))));
        // If an order has several marks of one kind, the one with the lowest ID is shown.
        db::Query m(ctx().db(), QStringLiteral("select НомерДокумента, Комментарий, Доставлен, ДатаДоставки from Доставлены "
                                               "where Заказ_ID=:Z and ВидДок_ID=:V order by ID"));
        m.bind(QStringLiteral("Z"), orderId).bind(QStringLiteral("V"), kind).open();
        // The end-of-data test comes first, so no column is read when the kind has no mark. Such a
        // row is unticked with empty cells.
        const bool done = !m.eof() && m.boolean(QStringLiteral("Доставлен"));
        auto* number = new QTableWidgetItem(m.eof() ? QString() : m.str(QStringLiteral("НомерДокумента")));
        auto* note = new QTableWidgetItem(m.eof() ? QString() : m.str(QStringLiteral("Комментарий")));
        DocGrid->setItem(row, ColNumber, number);
        DocGrid->setItem(row, ColNote, note);
        DocGrid->setItem(row, ColDone, check(done));
        // A date stored with an undelivered document is not shown, in keeping with the rule that
        // an unticked row has no date.
        DocGrid->setItem(row, ColDate, new QTableWidgetItem(
                                           done ? m.dateTime(QStringLiteral("ДатаДоставки")).toString(QStringLiteral("dd.MM.yyyy"))
                                                : QString()));
    }
    m_loading = false;
}

void TDocApplyForm::LoadOrderList(const QList<int>& ids)
{
    Grid->setRowCount(0);
    const QString currency = ctx().options().system.CurrencyValue;
    for (const int id : ids) {
        // Both tables must have a row for the order. One without a payment row yields nothing, is
        // skipped below, and so is not among the orders the marks are applied to.
        db::Query q(ctx().db(), QStringLiteral("select OrderNum, НачалоЗаказа, Загрузка, Разгрузка, СуммаКлиенту "
                                               "from Заказы, Оплата where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID"));
        q.bind(QStringLiteral("ID"), id).open();
        if (q.eof())
            continue;
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        // An order without a number is shown by its id: id 512 with an empty OrderNum appears as №
        // 512.
        const QString number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(id) : q.str(QStringLiteral("OrderNum"));
        Grid->setItem(row, 0, readOnly(QString::number(id)));
        Grid->setItem(row, 1, check(true));
        Grid->setItem(row, 2,
                      readOnly(QStringLiteral("№ %1 от %2  (%3—%4) — %5 %6")
                                   .arg(number, q.dateTime(QStringLiteral("НачалоЗаказа")).toString(QStringLiteral("dd.MM.yyyy")),
                                        q.str(QStringLiteral("Загрузка")), q.str(QStringLiteral("Разгрузка")),
                                        MoneyToStr(q.money(QStringLiteral("СуммаКлиенту"))), currency)));
    }
}

void TDocApplyForm::docItemChanged(QTableWidgetItem* item)
{
    if (m_loading)
        return;
    const int row = item->row();
    // The handler changes cells itself, and each change would call it again. Above all, ticking
    // the box after a date was typed would come back here and replace that date with today's.
    m_loading = true;
    // Ticking writes today's date over whatever the cell held, and unticking clears it. Typing a
    // date ticks the row, but clearing the date leaves the tick.
    if (item->column() == ColDone) {
        DocGrid->item(row, ColDate)->setText(item->checkState() == Qt::Checked
                                                 ? ctx().clock().today().toString(QStringLiteral("dd.MM.yyyy"))
                                                 : QString());
    } else if (item->column() == ColDate && !item->text().trimmed().isEmpty()) {
        DocGrid->item(row, ColDone)->setCheckState(Qt::Checked);
    }
    // Setting the colour emits itemChanged as well, so it has to come before the flag is lowered.
    DocGrid->item(row, ColName)->setForeground(QColor(225, 0, 0));
    m_loading = false;
    // A row stays in the set even if the user restores its old values, so it is still applied.
    m_changed.insert(row);
}

void TDocApplyForm::OKBtnClick()
{
    QList<int> orders;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 1)->checkState() == Qt::Checked)
            orders << Grid->item(r, 0)->text().toInt();
    QList<DocumentMark> marks;
    // QSet has no fixed order; sorting puts the marks in table order and makes the first faulty
    // row on screen the one reported.
    QList<int> rows(m_changed.begin(), m_changed.end());
    std::sort(rows.begin(), rows.end());
    for (const int r : rows) {
        const QString dateText = DocGrid->item(r, ColDate)->text().trimmed();
        const QDate date = QDate::fromString(dateText, QStringLiteral("dd.MM.yyyy"));
        const bool done = DocGrid->item(r, ColDone)->checkState() == Qt::Checked;
        // Only a ticked row with a non-empty date is checked, so 31 February is rejected there. A
        // ticked row without a date, or an unticked one with unreadable text, goes on with an
        // invalid QDate.
        if (done && !dateText.isEmpty() && !date.isValid()) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                             QStringLiteral("Дата документа <b>%1</b> указана неверно.")
                                                 .arg(DocGrid->item(r, ColName)->text().toHtmlEscaped()));
            // The marks are applied after this loop, so one bad date stops the whole action before
            // anything is written.
            return;
        }
        marks.append({DocGrid->item(r, ColKind)->text().toInt(), DocGrid->item(r, ColNumber)->text(),
                      DocGrid->item(r, ColNote)->text(), done, date, DocGrid->item(r, ColAction)->text().toInt()});
    }
    ctx().CheckConnection();
    const BulkOutcome out = ApplyDocumentMarks(ctx(), orders, marks, DefaultDays);
    // A refusal keeps the window open with the edits and ticks intact, so the user can correct
    // them and press the button again.
    if (!out.ok()) {
        ctx().messages().ShowInformation(out.refusal->title, out.refusal->text);
        return;
    }
    CloseWindow();
}

// Without a current order or a selection no window opens. The current order supplies the starting
// marks and is not added to the targets by itself.
void OpenDocApply(TDesktopForm& desktop)
{
    const int current = int(JournalCurrentOrder(desktop));
    if (current <= 0)
        return;
    QList<int> ids;
    for (const qint64 id : JournalSelectedOrders(desktop))
        ids << int(id);
    if (ids.isEmpty())
        return;
    OpenChildWindow<TDocApplyForm>(desktop, {.name = QStringLiteral("DocApplyForm"), .command = desktop.Command(cmd::DocumentsApplyBtn)},
                                   {.load =
                                        [&](TDocApplyForm& w) {
                                            // Replaces the default from the class with the delay
                                            // in the settings; OKBtnClick passes it on with the
                                            // marks.
                                            w.DefaultDays = desktop.ctx().options().system.DayForPay();
                                            w.LoadDocData(current);
                                            w.LoadOrderList(ids);
                                            w.OKBtn->setFocus();
                                        }});
}

}  // namespace kv
