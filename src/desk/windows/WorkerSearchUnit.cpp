/*
 * Builds the performer search window and runs its searches. Open sets the caption, receiver and
 * ticks of the window, then fills the two filter lists. The controls lead into Search, which keeps
 * the found rows in m_rows and mirrors them in Grid one to one. SelectBtnClick relies on that
 * match: it takes the current grid row as an index into m_rows, closes the window and passes three
 * of the row's values to the stored receiver. Sorting or filtering Grid on its own would therefore
 * hand over the wrong row.
 */
#include "desk/windows/WorkerSearchUnit.h"

#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlDelegate.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order is shared with the header captions and with the texts list in Search, which is indexed
// by column: c = 1 takes row.vehicle for ColVehicle. A new column has to go into all three at the
// same place.
enum Column { ColWorker, ColVehicle, ColDriver, ColPhones, ColumnCount };

QCheckBox* box(const char* text, const char* name, QWidget* parent)
{
    // The captions are Cyrillic literals and need decoding as UTF-8; the object names are plain
    // ASCII, so Latin-1 is enough for them.
    auto* b = new QCheckBox(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// Lays out the widgets first and connects them last. The filter lists stay empty here, since
// LoadData fills them.
TWorkerSearchForm::TWorkerSearchForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Поиск исполнителя"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    KeyWord = new QLineEdit(this);
    KeyWord->setObjectName(QStringLiteral("KeyWord"));
    ui::LimitToFormat(KeyWord, 50);
    top->addWidget(KeyWord, 1);
    FindBtn = new QPushButton(QStringLiteral("Найти"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    top->addWidget(FindBtn);
    v->addLayout(top);
    auto* fields = new QHBoxLayout;
    WorkerField = box("Исполнитель", "WorkerField", this);
    TransportField = box("Транспорт", "TransportField", this);
    DriverField = box("Водитель", "DriverField", this);
    PhoneField = box("Телефон", "PhoneField", this);
    INNField = box("ИНН", "INNField", this);
    for (QCheckBox* b : {WorkerField, TransportField, DriverField, PhoneField, INNField})
        fields->addWidget(b);
    fields->addStretch(1);
    v->addLayout(fields);
    auto* lists = new QGridLayout;
    AutoType = new QComboBox(this);
    AutoType->setObjectName(QStringLiteral("AutoType"));
    WorkerGroup = new QComboBox(this);
    WorkerGroup->setObjectName(QStringLiteral("WorkerGroup"));
    lists->addWidget(new QLabel(QStringLiteral("Тип транспорта:"), this), 0, 0);
    lists->addWidget(AutoType, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Категория:"), this), 0, 2);
    lists->addWidget(WorkerGroup, 0, 3);
    lists->setColumnStretch(1, 1);
    lists->setColumnStretch(3, 1);
    v->addLayout(lists);
    v->addWidget(new QLabel(QStringLiteral("Результаты поиска:"), this));
    Grid = new QTableWidget(this);
    // Every caption keeps its room, whatever the column holds.
    ui::TCaptionHeader::Install(Grid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(ColumnCount);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Исполнитель"), QStringLiteral("Транспорт"), QStringLiteral("Водитель"), QStringLiteral("Телефоны")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    // With editing off, a double click is free to mean choosing the row.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate, so Grid is given as the parent that deletes
    // it.
    Grid->setItemDelegate(new ui::THtmlDelegate(Grid));
    Grid->resizeColumnsToContents();
    v->addWidget(Grid, 1);
    NotFound = new QLabel(QStringLiteral("Не найдено соответствий"), this);
    NotFound->setObjectName(QStringLiteral("NotFound"));
    NotFound->setAlignment(Qt::AlignCenter);
    // Hidden until a search comes back empty, so a window not searched yet shows no such message.
    NotFound->hide();
    v->addWidget(NotFound);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SelectBtn = new QPushButton(QStringLiteral("Выбрать"), this);
    SelectBtn->setObjectName(QStringLiteral("SelectBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SelectBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    setFields({});

    auto search = ui::Guard([this] { Search(); });
    connect(FindBtn, &QPushButton::clicked, this, search);
    // clicked comes from the user's action and not from setChecked, so setFields can change the
    // ticks without starting a search.
    for (QCheckBox* b : {WorkerField, TransportField, DriverField, PhoneField, INNField})
        connect(b, &QCheckBox::clicked, this, search);
    for (QComboBox* c : {AutoType, WorkerGroup})
        connect(c, &QComboBox::activated, this, ui::Guard([this, search] {
            search();
            // Search already moves the focus to the grid, but here it runs while the list's own
            // event is still being handled. The zero timer sets the focus again once control is
            // back in the event loop; with Grid as context the call is dropped if the grid is gone
            // by then.
            QTimer::singleShot(0, Grid, ui::Guard([this] { Grid->setFocus(); }));
        }));
    connect(KeyWord, &QLineEdit::returnPressed, this, search);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(SelectBtn, &QPushButton::clicked, this, ui::Guard([this] { SelectBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {640, 460});
}

TWorkerSearchForm* TWorkerSearchForm::Open(TChildWindowHost& host, const Opening& opening)
{
    return OpenChildWindow<TWorkerSearchForm>(host, {.name = opening.baseName},
                                              {.prepare =
                                                   [&](TWorkerSearchForm& w) {
                                                       w.setWindowTitle(opening.caption);
                                                       w.m_deliver = opening.deliver;
                                                       w.setFields(opening.fields);
                                                   },
                                               .load =
                                                   [](TWorkerSearchForm& w) {
                                                       w.LoadData();
                                                       w.KeyWord->setFocus();
                                                   }});
}

void TWorkerSearchForm::setFields(const WorkerSearchFields& f)
{
    WorkerField->setChecked(f.worker);
    TransportField->setChecked(f.transport);
    DriverField->setChecked(f.driver);
    PhoneField->setChecked(f.phone);
    INNField->setChecked(f.inn);
}

// Refilling puts both lists back to their first entry, so an earlier choice is lost. Search passes
// the current text on as it stands, "(все)" included, so rewording that entry also changes what
// SearchWorkers receives.
void TWorkerSearchForm::LoadData()
{
    const QString all = QStringLiteral("(все)");
    // Held to the end of the method, so clearing and refilling send no change signals from the
    // lists.
    QSignalBlocker a(AutoType), g(WorkerGroup);
    AutoType->clear();
    AutoType->addItem(all);
    AutoType->addItems(WorkerSearchVehicleTypes(ctx()));
    WorkerGroup->clear();
    WorkerGroup->addItem(all);
    WorkerGroup->addItems(WorkerSearchCategories(ctx()));
}

void TWorkerSearchForm::Search()
{
    WorkerSearchFields f;
    f.worker = WorkerField->isChecked();
    f.transport = TransportField->isChecked();
    f.driver = DriverField->isChecked();
    f.phone = PhoneField->isChecked();
    f.inn = INNField->isChecked();
    const QString keyword = KeyWord->text();
    m_rows = SearchWorkers(ctx(), keyword, f, AutoType->currentText(), WorkerGroup->currentText());
    // The ticks are set from f after the call, so the boxes show the fields as SearchWorkers left
    // them.
    setFields(f);
    // Going through zero drops the old items and the old current cell, so nothing of the previous
    // result stays selected.
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const WorkerSearchRow& row = m_rows[r];
        const QStringList texts = {row.worker, row.vehicle, row.driver, row.phone};
        for (int c = 0; c < ColumnCount; ++c)
            Grid->setItem(r, c, new QTableWidgetItem(MarkSearchWord(texts[c], keyword)));
        Grid->item(r, ColPhones)->setToolTip(PhonesHint(row.workerPhone, row.phone));
    }
    NotFound->setVisible(m_rows.isEmpty());
    // The captions keep their room with no rows too.
    Grid->resizeColumnsToContents();
    // Selecting the first row lets "Выбрать" work at once, without a click in the grid.
    if (!m_rows.isEmpty())
        Grid->setCurrentCell(0, 0);
    Grid->setFocus();
}

void TWorkerSearchForm::SelectBtnClick()
{
    // currentRow is -1 when no cell is current, as after an empty result; the window then stays
    // open and nothing is delivered.
    const int r = Grid->currentRow();
    if (r < 0 || r >= m_rows.size())
        return;
    // The row and the receiver are copied before closing, so the delivery below reads no member of
    // a form that is already closed. The receiver may be empty, in which case the window just
    // closes.
    const WorkerSearchRow row = m_rows[r];
    auto deliver = m_deliver;
    CloseWindow();
    if (deliver)
        deliver(row.worker, row.vehicle, row.driver);
}

void TWorkerSearchForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    // Enter chooses the current row unless the keyword field has the focus at that moment; then
    // the key goes on to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !KeyWord->hasFocus()) {
        ui::RunGuarded([this] { SelectBtnClick(); });
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
