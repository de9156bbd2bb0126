/*
 * Builds the route export window and carries its data from the orders to a CSV file. Open puts the
 * order IDs into OrderList, LoadData turns them into grid rows, and the save button writes what
 * the grid then holds, hand corrections included. The fields above the grid feed both ways:
 * LoadData passes them on as options, and typing in one rewrites its column in the rows already
 * there. The three texts are kept as settings between windows, but only after a file has been
 * written.
 */
#include "desk/windows/ExportRouteUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// The same keys are read in the constructor and written in OKBtnClick; renaming one loses the
// value stored under it.
const QString kCentreNameKey = QStringLiteral("MaxoptraCentreName");
const QString kCentreAddressKey = QStringLiteral("MaxoptraCentreAddress");
const QString kAutoTypeKey = QStringLiteral("MaxoptraAutoType");

// The columns the service reads but the dispatcher has no use for: present
// and written, not shown.
constexpr int kQuietColumns[] = {0, 2, 9, 11, 12, 16, 17, 19, 20, 21, 22, 24, 27, 28, 29, 30};

}  // namespace

// Stored texts are put into the fields before the change handlers are connected, and the grid
// stays empty until LoadData, which needs OrderList to be set first.
TExportRouteForm::TExportRouteForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Планирование маршрута на Максоптра"));
    resize(900, 480);
    // Today serves for the proposed file name until LoadData finds a valid start date.
    CurDate = ctx.clock().now().date();

    auto* root = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    int row = 0;
    // Adds one captioned field and moves row on, which it captures by reference. After the three
    // calls row is 3, where the check box then goes.
    const auto edit = [&](QLineEdit*& e, const char* name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, 255);
        label->setBuddy(e);
        fields->addWidget(label, row, 0);
        fields->addWidget(e, row, 1);
        ++row;
    };
    edit(CentreName, "CentreName", QStringLiteral("Распределительный центр:"));
    edit(CentreAddress, "CentreAddress", QStringLiteral("Откуда:"));
    edit(AutoType, "AutoType", QStringLiteral("Требования ТС (по умолчанию — тип транспорта):"));
    ShowSubWorkers = new QCheckBox(QStringLiteral("Субподрядчики"), this);
    ShowSubWorkers->setObjectName(QStringLiteral("ShowSubWorkers"));
    fields->addWidget(ShowSubWorkers, row, 1);
    fields->setColumnStretch(1, 1);
    root->addLayout(fields);

    auto* gridLabel = new QLabel(QStringLiteral("Данные для выгрузки:"), this);
    root->addWidget(gridLabel);
    Grid = new QTableWidget(0, RouteExportColumns, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(RouteExportScreenTitles());
    // The header items exist because the titles were set just above; without that
    // horizontalHeaderItem would return null.
    for (int c = 0; c < RouteExportColumns; ++c) {
        QTableWidgetItem* title = Grid->horizontalHeaderItem(c);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    Grid->verticalHeader()->hide();
    // Hiding affects the screen only: GridRows still reads these cells, so they reach the CSV
    // file.
    for (const int c : kQuietColumns)
        Grid->setColumnHidden(c, true);
    gridLabel->setBuddy(Grid);
    root->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    UpdateBtn = new QPushButton(QStringLiteral("Обновить данные"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    OKBtn = new QPushButton(QStringLiteral("Выгрузить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(UpdateBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);

    // A stored name that is empty counts as none and gives way to the default; the other two
    // fields may stay empty.
    CentreName->setText(ctx.settings().LoadConstantValue(kCentreNameKey));
    if (CentreName->text().isEmpty())
        CentreName->setText(QStringLiteral("Kalvaro"));
    CentreAddress->setText(ctx.settings().LoadConstantValue(kCentreAddressKey));
    AutoType->setText(ctx.settings().LoadConstantValue(kAutoTypeKey));

    // Each keystroke overwrites the column in all rows, corrections made there by hand included,
    // without reading the orders again.
    connect(CentreName, &QLineEdit::textChanged, this,
            [this](const QString& t) { setColumn(RouteColumn::CentreName, t); });
    connect(CentreAddress, &QLineEdit::textChanged, this,
            [this](const QString& t) { setColumn(RouteColumn::CentreAddress, t); });
    connect(AutoType, &QLineEdit::textChanged, this, [this] { vehicleColumn(); });
    // The hourglass while the grid is rebuilt, gone before an error shows.
    const auto reload = ui::Guard([this] {
        // The cursor is restored by the destructor, so it also comes back when LoadData throws,
        // before the exception leaves the lambda for the guard around it.
        struct Hourglass {
            Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~Hourglass() { QApplication::restoreOverrideCursor(); }
        } hourglass;
        LoadData();
    });
    // The clicked signal comes from the user only; setting the box from code does not reload the
    // grid.
    connect(ShowSubWorkers, &QCheckBox::clicked, this, reload);
    connect(UpdateBtn, &QPushButton::clicked, this, reload);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));

    // The dialog adds "csv" to a name typed without a suffix. An empty string stands for a
    // cancelled dialog, which OKBtnClick relies on.
    AskFileName = [this](const QString& proposed) {
        QFileDialog dialog(this, QStringLiteral("Укажите имя CSV-файла"), proposed,
                           QStringLiteral("CSV-файлы (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

// The orders are read before the grid is cleared, so a read that throws leaves the former rows in
// place.
void TExportRouteForm::LoadData()
{
    RouteExportOptions o;
    o.centreName = CentreName->text();
    o.centreAddress = CentreAddress->text();
    o.autoType = AutoType->text();
    o.subWorkers = ShowSubWorkers->isChecked();
    ctx().CheckConnection();
    const RouteExportData data = LoadRouteExport(ctx(), OrderList, o);
    // Without a valid start the earlier date stays, so the file name still gets one.
    if (data.lastStart.isValid())
        CurDate = data.lastStart;
    Grid->clearContents();
    Grid->setRowCount(int(data.rows.size()));
    for (int r = 0; r < data.rows.size(); ++r) {
        const RouteExportRow& row = data.rows[r];
        for (int c = 0; c < RouteExportColumns; ++c) {
            // value() gives an empty text when the row has no such cell, so the grid gets an item
            // in each position.
            auto* item = new QTableWidgetItem(row.cells.value(c));
            // The order's own vehicle type is kept beside the shown text, so vehicleColumn can
            // bring it back when the AutoType field is emptied.
            if (c == RouteColumn::Vehicle)
                item->setData(Qt::UserRole, row.vehicleType);
            Grid->setItem(r, c, item);
        }
    }
    sizeColumns();
}

// Fits each column to its contents, then widens it where the bold title needs more: contents of 50
// px under a title of 80 px give 80. It runs after each load and again when the font changes.
void TExportRouteForm::sizeColumns()
{
    Grid->resizeColumnsToContents();
    // Room for each bold title with the header's margins.
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The header margin counts on both sides, plus 8 px of slack: a margin of 4 px adds 16 px to
    // the title.
    const int margins = 2 * Grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Grid->horizontalHeader()) + 8;
    for (int c = 0; c < RouteExportColumns; ++c) {
        const int title = metrics.horizontalAdvance(RouteExportScreenTitles().at(c)) + margins;
        Grid->setColumnWidth(c, std::max(Grid->columnWidth(c), title));
    }
    // These three columns are made at least as wide as Cost: with Cost at 90 px, one of 60 becomes
    // 90 and one of 120 stays. This comes after the loop because it needs the final width of Cost.
    const int width = Grid->columnWidth(RouteColumn::Cost);
    for (const int c : {RouteColumn::Capacity, RouteColumn::Volume, RouteColumn::WindowEnd})
        Grid->setColumnWidth(c, std::max(width, Grid->columnWidth(c)));
}

// Changes the text of existing items only, so on an empty grid it does nothing; LoadData later
// takes the field's value through the options.
void TExportRouteForm::setColumn(int column, const QString& text)
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (QTableWidgetItem* item = Grid->item(r, column))
            item->setText(text);
}

// A text in the field replaces the vehicle of each row; an empty field puts back the type that
// LoadData stored under Qt::UserRole, not a text typed into the cell.
void TExportRouteForm::vehicleColumn()
{
    const QString text = AutoType->text();
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (QTableWidgetItem* item = Grid->item(r, RouteColumn::Vehicle))
            item->setText(text.isEmpty() ? item->data(Qt::UserRole).toString() : text);
}

// Reads the cells as text, hidden columns too, so each row has RouteExportColumns entries in
// column order. A missing item gives an empty string, which keeps later cells from shifting left.
QList<QStringList> TExportRouteForm::GridRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < RouteExportColumns; ++c) {
            const QTableWidgetItem* item = Grid->item(r, c);
            cells << (item ? item->text() : QString());
        }
        rows << cells;
    }
    return rows;
}

// Commits an open edit, asks for the path, writes the file and only then stores the three fields.
// A cancelled dialog or a failed write returns false and leaves the settings as they were; the
// window stays open either way.
bool TExportRouteForm::OKBtnClick()
{
    // A cell still being edited counts: leaving it commits the edit.
    const QModelIndex current = Grid->currentIndex();
    Grid->setCurrentIndex(QModelIndex());
    Grid->setCurrentIndex(current);
    // An unset AskFileName counts as a cancel; calling an empty std::function would throw.
    const QString path = AskFileName ? AskFileName(RouteExportFileName(CentreName->text(), CurDate)) : QString();
    if (path.isEmpty())
        return false;
    const QByteArray bytes = RouteExportCsv(GridRows());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves an existing file of that name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The message is rich text, so the file name is escaped; otherwise a "&" in it could be
        // read as markup.
        ctx().messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                         QStringLiteral("Не удалось записать файл <b>%1</b>.")
                                             .arg(QFileInfo(path).fileName().toHtmlEscaped()));
        return false;
    }
    ctx().settings().SaveConstantValue(kCentreNameKey, CentreName->text());
    ctx().settings().SaveConstantValue(kCentreAddressKey, CentreAddress->text());
    ctx().settings().SaveConstantValue(kAutoTypeKey, AutoType->text());
    return true;
}

void TExportRouteForm::changeEvent(QEvent* e)
{
    // The columns follow the window's font (the user's sizes come after the load).
    if (e->type() == QEvent::FontChange)
        sizeColumns();
    TChildForm::changeEvent(e);
}

// F1 and Escape stop here, other keys go on to the base class. While a cell is being edited, its
// editor takes Escape first, which drops the edit and leaves the window open.
void TExportRouteForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("planirovanie_marshruta.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The IDs become text lines, the form OrderList holds. They are captured by value and set in
// prepare, because LoadData in the load step reads them.
TExportRouteForm* TExportRouteForm::Open(TChildWindowHost& host, const QList<qint64>& orderIds, QAction* command)
{
    QStringList lines;
    for (const qint64 id : orderIds)
        lines << QString::number(id);
    return OpenChildWindow<TExportRouteForm>(host, {.name = QStringLiteral("ExportRouteForm"), .command = command},
                                             {.prepare = [lines](TExportRouteForm& w) { w.OrderList = lines; },
                                              .load =
                                                  [](TExportRouteForm& w) {
                                                      w.LoadData();
                                                      w.Grid->setFocus();
                                                  }});
}

}  // namespace kv
