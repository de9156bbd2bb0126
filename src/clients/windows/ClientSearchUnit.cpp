/*
 * Turns a keyword, ticked fields and a category into one search request and shows the answer in a
 * table whose first two columns are hidden ids. Open sets the target window, the starting ticks
 * and the categories. After that the button, a tick, a category change or Enter in the keyword
 * field leads to FindBtnClick, which rebuilds the table from nothing. SelectBtnClick reads the
 * current row back, hands the names to the order window through the exchange and closes. Enter
 * means different things by focus, so eventFilter and keyPressEvent share its handling.
 */
#include "clients/windows/ClientSearchUnit.h"

#include "clients/Clients.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TClientSearchForm::TClientSearchForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск клиента"));
    auto* col = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск:"), this), 0, 0);
    KeyWord = new QLineEdit(this);
    KeyWord->setObjectName(QStringLiteral("KeyWord"));
    ui::LimitToFormat(KeyWord, 50);
    top->addWidget(KeyWord, 0, 1, 1, 5);
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    // Auto-default is off here and on the bottom buttons, because Enter is dispatched by this
    // form's own key handling.
    FindBtn->setAutoDefault(false);
    top->addWidget(FindBtn, 0, 6);
    top->addWidget(new QLabel(QStringLiteral("Поля поиска:"), this), 1, 0);
    auto box = [this](const QString& caption, const char* name, bool on) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(on);
        return b;
    };
    ClientField = box(QStringLiteral("Клиент"), "ClientField", true);
    ClientFaceField = box(QStringLiteral("Контакт"), "ClientFaceField", true);
    PhoneField = box(QStringLiteral("Телефон"), "PhoneField", false);
    AddressField = box(QStringLiteral("Адрес"), "AddressField", false);
    INNField = box(QStringLiteral("ИНН"), "INNField", false);
    int c = 1;
    // The boxes take columns 1 to 5, exactly the span of the keyword field above and the category
    // list below.
    for (QCheckBox* b : {ClientField, ClientFaceField, PhoneField, AddressField, INNField})
        top->addWidget(b, 1, c++);
    top->addWidget(new QLabel(QStringLiteral("Категория:"), this), 2, 0);
    ClientGroup = new QComboBox(this);
    ClientGroup->setObjectName(QStringLiteral("ClientGroup"));
    top->addWidget(ClientGroup, 2, 1, 1, 5);
    top->setColumnStretch(5, 1);
    col->addLayout(top);

    col->addWidget(new QLabel(QStringLiteral("Результаты поиска:"), this));
    auto* results = new QWidget(this);
    auto* stack = new QStackedLayout(results);
    // StackAll does not tie visibility to the current page, so FindBtnClick can swap table and
    // label with setVisible alone.
    stack->setStackingMode(QStackedLayout::StackAll);
    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Клиент"), QStringLiteral("Контакт"),
                                     QStringLiteral("Адрес"), QStringLiteral("Телефон")});
    // The ids stay in the row for SelectBtnClick, which checks the client id before it accepts a
    // choice.
    Grid->setColumnHidden(ClientIdColumn, true);
    Grid->setColumnHidden(ContactIdColumn, true);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont header = Grid->horizontalHeader()->font();
    header.setBold(true);
    Grid->horizontalHeader()->setFont(header);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cells hold the marked text from MarkFirst, so they need a delegate that draws markup. The
    // view does not take ownership of a delegate; the Grid parent is what frees it.
    Grid->setItemDelegate(new ui::THtmlDelegate(Grid));
    NoResult = new QLabel(QStringLiteral("Не найдено соответствий"), this);
    NoResult->setObjectName(QStringLiteral("NoResult"));
    NoResult->setAlignment(Qt::AlignCenter);
    NoResult->setAutoFillBackground(true);
    NoResult->hide();
    stack->addWidget(NoResult);
    stack->addWidget(Grid);
    col->addWidget(results, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {SelectBtn, CancelBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);

    auto find = ui::Guard([this] { FindBtnClick(); });
    connect(FindBtn, &QPushButton::clicked, this, find);
    // Qt emits clicked for a user's click but not for setChecked, so the ticks set by Open and by
    // FindBtnClick itself start no search.
    for (QCheckBox* b : {ClientField, ClientFaceField, PhoneField, AddressField, INNField})
        connect(b, &QCheckBox::clicked, this, find);
    // Unlike clicked, this signal also fires when code fills the list, hence the m_loading test.
    connect(ClientGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        ui::RunGuarded([this] { FindBtnClick(); });
    });
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // The filters see Enter before the field and the table do, which lets the same key search in
    // one and choose in the other.
    KeyWord->installEventFilter(this);
    Grid->installEventFilter(this);
    ui::SetDesignedSize(this, {640, 420});
}

// The prepare step captures the arguments by reference, so it has to run before Open returns.
TClientSearchForm* TClientSearchForm::Open(TChildWindowHost& host, WindowRef orderWindow, bool byContact)
{
    return OpenChildWindow<TClientSearchForm>(
        host, {.name = QStringLiteral("ClientSearchForm") + QString::number(orderWindow.number), .single = true},
        {.prepare =
             [&](TClientSearchForm& w) {
                 w.Wnd = orderWindow;
                 // The constructor ticks client and contact. By contact that leaves contact alone;
                 // otherwise it becomes client, phone and INN. The address starts unticked both
                 // ways.
                 if (byContact) {
                     w.setWindowTitle(QStringLiteral("Поиск заказчика"));
                     w.ClientField->setChecked(false);
                 } else {
                     w.ClientFaceField->setChecked(false);
                     w.PhoneField->setChecked(true);
                     w.INNField->setChecked(true);
                 }
                 w.LoadData();
             },
         .load = [](TClientSearchForm& w) { w.KeyWord->setFocus(); }});
}

// Entry 0 stands for all categories and the real ones start at 1; FindBtnClick relies on that
// position, not on the caption.
void TClientSearchForm::LoadData()
{
    // Choosing "(все)" here runs no search.
    m_loading = true;
    ClientGroup->clear();
    ClientGroup->addItem(QStringLiteral("(все)"));
    ClientGroup->addItems(ClientStore(ctx()).Categories().names);
    ClientGroup->setCurrentIndex(0);
    m_loading = false;
}

void TClientSearchForm::FindBtnClick()
{
    QList<QCheckBox*> fields = {ClientField, ClientFaceField, PhoneField, AddressField, INNField};
    // A search needs at least one field. Unticking the last box brings the client box back on,
    // even when that was the box just unticked.
    if (std::none_of(fields.begin(), fields.end(), [](QCheckBox* b) { return b->isChecked(); }))
        ClientField->setChecked(true);
    ClientSearchRequest request;
    request.keyword = KeyWord->text();
    request.client = ClientField->isChecked();
    request.contact = ClientFaceField->isChecked();
    request.phone = PhoneField->isChecked();
    request.address = AddressField->isChecked();
    request.inn = INNField->isChecked();
    // Index 0, and -1 for an empty list, both give an empty category; from 1 on the shown name
    // itself is the criterion.
    request.category = ClientGroup->currentIndex() > 0 ? ClientGroup->currentText() : QString();
    const QList<ClientSearchRow> rows = SearchClients(ctx(), request);

    // Going through zero rows deletes the old items and drops the current cell. After an empty
    // result currentRow is therefore -1 and SelectBtnClick does nothing.
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    const QString& kw = request.keyword;
    for (int r = 0; r < rows.size(); ++r) {
        const ClientSearchRow& row = rows[r];
        Grid->setItem(r, ClientIdColumn, new QTableWidgetItem(QString::number(row.ClientID)));
        Grid->setItem(r, ContactIdColumn, new QTableWidgetItem(QString::number(row.ContactID)));
        // The names as stored travel with their cells: the marked text shown
        // read back as plain text loses runs of blanks and blanks at the ends.
        auto* clientItem = new QTableWidgetItem(MarkFirst(row.Client, kw));
        clientItem->setData(Qt::UserRole, row.Client);
        Grid->setItem(r, ClientColumn, clientItem);
        auto* contactItem = new QTableWidgetItem(MarkFirst(row.Contact, kw));
        contactItem->setData(Qt::UserRole, row.Contact);
        Grid->setItem(r, ContactColumn, contactItem);
        Grid->setItem(r, AddressColumn, new QTableWidgetItem(MarkFirst(row.Address, kw)));
        // Line breaks are replaced before marking, so the keyword is looked for in the text as
        // shown: "111\n222" becomes "111, 222". The copy is needed because row is const; the
        // tooltip is built from the untouched row.
        auto* phone = new QTableWidgetItem(MarkFirst(QString(row.Phone).replace(u'\n', QStringLiteral(", ")), kw));
        phone->setToolTip(SearchPhoneHint(row));
        Grid->setItem(r, PhoneColumn, phone);
    }
    NoResult->setVisible(rows.isEmpty());
    Grid->setVisible(!rows.isEmpty());
    if (!rows.isEmpty()) {
        Grid->resizeColumnsToContents();
        // The first row becomes current, in a visible column since the id columns are hidden. With
        // the focus moved to the table below, Enter after a successful search picks that row at
        // once.
        Grid->setCurrentCell(0, ClientColumn);
    }
    Grid->setFocus();
}

void TClientSearchForm::SelectBtnClick()
{
    const int r = Grid->currentRow();
    // No current row, a missing id cell or an id of 0 leaves the window open and sends nothing.
    if (r < 0 || !Grid->item(r, ClientIdColumn) || Grid->item(r, ClientIdColumn)->text().toInt() == 0)
        return;
    // Without an order window the choice just closes the form. Both names are sent together, so
    // the contact always belongs to the client of the same row.
    if (!Wnd.isNull()) {
        ctx().exchange().Put(Wnd, 8, Grid->item(r, ClientColumn)->data(Qt::UserRole).toString());
        ctx().exchange().Put(Wnd, 9, Grid->item(r, ContactColumn)->data(Qt::UserRole).toString());
    }
    CloseWindow();
}

bool TClientSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectBtnClick();
            // Returning true ends the key press here; passed on, it could reach keyPressEvent and
            // choose a second time.
            return true;
        }
    }
    if (watched == KeyWord && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the keyword field must be consumed too: a line edit lets it travel on to
            // the form, where keyPressEvent would pick the current row of the previous result.
            ui::RunGuarded([this] { FindBtnClick(); });
            return true;
        }
        // Ctrl+Backspace, or a key press that arrives as the DEL character, empties the whole
        // field instead of erasing one word. The table keeps its rows, as no search is started.
        if ((k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) || k->text() == u"\x7f") {
            KeyWord->clear();
            return true;
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TClientSearchForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Keys come here when the focused child has not used them. On a button Enter presses that
        // button, so on "Отмена" it closes; on a tick box or the category list it chooses the
        // current row.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()))
            b->click();
        else
            SelectBtnClick();
        return;
    case Qt::Key_Escape:
        CloseWindow();
        return;
    case Qt::Key_F1:
        OpenHelpPage(ctx(), QStringLiteral("sozdanie_zakaza.html"));
        return;
    default:
        TChildForm::keyPressEvent(e);
    }
}

}  // namespace kv
