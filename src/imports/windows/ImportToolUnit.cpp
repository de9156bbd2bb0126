/*
 * Loads a workbook into a grid, with one tab for each kind of data, and imports the rows of the
 * current tab. A tab's index gives its mode and also indexes Grids, EmptyLabels, m_fileNames and
 * m_loaded, while the file name field and the template list are shared and refilled on a tab
 * change. LoadWorkbook reads the file under the layout chosen in Template and keeps that layout in
 * m_loaded; OKBtnClick later imports what stands in the grid under the kept layout. During the run
 * m_stop carries the stop request from CancelBtnClick to the progress callback.
 */
#include "imports/windows/ImportToolUnit.h"

#include "colreports/ReportDefinitions.h"
#include "imports/ImportColumns.h"
#include "imports/SheetImport.h"
#include "imports/windows/ImportTemplateUnit.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DesktopEnvironment.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserMessages.h"
#include "shell/UserSettings.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/FirmBox.h"
#include "ui/ErrorReport.h"
#include "ui/InputGate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

using namespace imports;

namespace {

// Entry p of both arrays belongs to tab p, and CurrentMode() turns tab p into mode kFirstMode + p,
// so their order has to follow the order of the modes. The loops over the tabs count to 5 and must
// change with the arrays.
const char* const kPageCaptions[] = {"Заказы", "Клиенты", "Исполнители", "Транспорт", "Водители"};
const char* const kGridNames[] = {"OrderGrid", "ClientGrid", "WorkerGrid", "AutoGrid", "DriverGrid"};
const char* const kEmptyText = "<P align=\"center\"><b>Нет данных </b>в обменном файле.</P>";

QPushButton* LinkButton(const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    QFont f = b->font();
    f.setUnderline(true);
    b->setFont(f);
    return b;
}

}  // namespace

TImportToolForm::TImportToolForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Импорт данных"));
    DependentWindows << QStringLiteral("ImportTemplateManagerForm");
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Файл для загрузки:"), this), 0, 0);
    LoadFilename = new QLineEdit(this);
    LoadFilename->setObjectName(QStringLiteral("LoadFilename"));
    top->addWidget(LoadFilename, 0, 1);
    LoadOpenFileBtn = LinkButton(QStringLiteral("Указать"), QStringLiteral("Открыть файл"), this);
    LoadOpenFileBtn->setObjectName(QStringLiteral("LoadOpenFileBtn"));
    top->addWidget(LoadOpenFileBtn, 0, 2);
    ShowExampleBtn = LinkButton(QStringLiteral("Формат файла"), QStringLiteral("Показать образец файла"), this);
    ShowExampleBtn->setObjectName(QStringLiteral("ShowExampleBtn"));
    top->addWidget(ShowExampleBtn, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Фирма:"), this), 1, 0);
    LoadFirmCombo = new QComboBox(this);
    LoadFirmCombo->setObjectName(QStringLiteral("LoadFirmCombo"));
    top->addWidget(LoadFirmCombo, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Шаблон:"), this), 2, 0);
    Template = new QComboBox(this);
    Template->setObjectName(QStringLiteral("Template"));
    Template->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Template->setMinimumContentsLength(20);
    top->addWidget(Template, 2, 1);
    TemplateEditBtn = LinkButton(QStringLiteral("Редактировать"), QStringLiteral("Шаблоны импорта данных"), this);
    TemplateEditBtn->setObjectName(QStringLiteral("TemplateEditBtn"));
    top->addWidget(TemplateEditBtn, 2, 2);
    top->setColumnStretch(1, 1);
    root->addLayout(top);

    LoadPageControl = new QTabWidget(this);
    LoadPageControl->setObjectName(QStringLiteral("LoadPageControl"));
    for (int p = 0; p < 5; ++p) {
        auto* page = new QWidget(LoadPageControl);
        // The grid and the empty text share one place and one of them shows at a time: clearGrid
        // brings up the text, showRows the grid.
        auto* stack = new QStackedLayout(page);
        auto* grid = new QTableWidget(page);
        grid->setObjectName(QString::fromLatin1(kGridNames[p]));
        // Automatic sorting would move rows while showRows is still setting their cells by index,
        // so it stays off and a header click sorts on demand.
        grid->setSortingEnabled(false);
        grid->horizontalHeader()->setSectionsClickable(true);
        auto* empty = new QLabel(QString::fromUtf8(kEmptyText), page);
        empty->setAlignment(Qt::AlignCenter);
        stack->addWidget(grid);
        stack->addWidget(empty);
        stack->setCurrentWidget(empty);
        Grids[p] = grid;
        EmptyLabels[p] = empty;
        // The first addTab makes that tab current and emits currentChanged; pageChanged is
        // connected further down, after the grids exist, and so does not run here.
        LoadPageControl->addTab(page, QString::fromUtf8(kPageCaptions[p]));
        // A header click sorts by that column, except the first.
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid, ui::Guard([grid](int column) {
            // A sort rearranges the grid itself, and GridRows reads from the grid, so the rows are
            // imported in the sorted order.
            if (column > 0)
                grid->sortItems(column, grid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        }));
    }
    root->addWidget(LoadPageControl, 1);

    auto* buttons = new QHBoxLayout;
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->hide();
    buttons->addWidget(Progress, 1);
    buttons->addStretch(1);
    UpdateBtn = new QPushButton(QStringLiteral("Обновить данные"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    OKBtn = new QPushButton(QStringLiteral("Импортировать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(UpdateBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(900, 560);

    FillOwnFirms(ctx, LoadFirmCombo);

    // The dialog starts in the folder of the file already named: for C:/data/a.xlsx that is
    // C:/data. With an empty field there is no such folder, so an empty start path is passed.
    ChooseFile = [this] {
        const QString folder = QFileInfo(LoadFilename->text()).absolutePath();
        return QFileDialog::getOpenFileName(this, QStringLiteral("Указать файл"), LoadFilename->text().isEmpty() ? QString() : folder,
                                            QStringLiteral("Книга Excel  (*.xlsx; *.xls) (*.xlsx *.xls)"));
    };
    connect(LoadOpenFileBtn, &QPushButton::clicked, this, ui::Guard([this] { LoadOpenFileBtnClick(); }));
    connect(ShowExampleBtn, &QPushButton::clicked, this, ui::Guard([this] { ShowExampleBtnClick(); }));
    connect(TemplateEditBtn, &QPushButton::clicked, this, ui::Guard([this] { TemplateEditBtnClick(); }));
    connect(UpdateBtn, &QPushButton::clicked, this, ui::Guard([this] { LoadWorkbook(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CancelBtnClick(); }));
    // Remembers the name for the current tab but reads nothing, so a typed path takes effect with
    // UpdateBtn or a change of template.
    connect(LoadFilename, &QLineEdit::textChanged, this, [this](const QString& t) { m_fileNames[LoadPageControl->currentIndex()] = t; });
    // LoadData sets m_filling while it rebuilds the list; without the check, clearing and
    // refilling would read the workbook under passing choices.
    connect(Template, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling && !LoadFilename->text().isEmpty())
            LoadWorkbook();
    });
    connect(LoadPageControl, &QTabWidget::currentChanged, this, [this](int page) { pageChanged(page); });
    // Gives each tab a layout of its own mode before anything is loaded into it.
    for (int p = 0; p < 5; ++p)
        m_loaded[p] = SheetLayout::Default(kFirstMode + p);
}

int TImportToolForm::CurrentMode() const
{
    return kFirstMode + LoadPageControl->currentIndex();
}

QTableWidget* TImportToolForm::CurrentGrid() const
{
    return Grids[LoadPageControl->currentIndex()];
}

// Refills the template list for the current tab's mode and falls back to the default layout at
// index 0. The workbook is read again if this changes the shown text and a file is named: with
// template A shown before, the text goes from A to the default name and the grid is reloaded; with
// the default shown before, the grid is left as it is.
void TImportToolForm::LoadData()
{
    m_filling = true;
    const QString shown = Template->currentText();
    Template->clear();
    Template->addItem(QString::fromUtf8(kDefaultLayoutName), 0);
    for (const auto& [id, name] : colreport::ImportTemplates(ctx().db(), ctx().session().UserID).List(CurrentMode()))
        Template->addItem(name, id);
    Template->setCurrentIndex(0);
    m_filling = false;
    if (Template->currentText() != shown && !LoadFilename->text().isEmpty())
        LoadWorkbook();
}

// Setting the index fires the list's text signal when the text changes, and that reloads the
// workbook if a file is named. A name missing from the list gives -1, which leaves the list with
// no choice.
void TImportToolForm::SelectTemplate(const QString& name)
{
    const int i = Template->findText(name);
    Template->setCurrentIndex(i);
}

SheetLayout TImportToolForm::CurrentLayout() const
{
    // Index 0, the default layout, and -1, no choice, both lead to ID 0.
    const int id = Template->currentIndex() > 0 ? Template->currentData().toInt() : 0;
    if (id == 0)
        return SheetLayout::Default(CurrentMode());
    // Read from the database at each call, so an edited template counts from the next load on.
    const auto t = colreport::ImportTemplates(ctx().db(), ctx().session().UserID).Load(id);
    // A template deleted meanwhile, or one without columns, is no layout.
    if (!t || t->codes.isEmpty() || t->mode != CurrentMode())
        return SheetLayout::Template(CurrentMode(), {});
    return SheetLayout::Template(CurrentMode(), t->codes);
}

void TImportToolForm::clearGrid(int page)
{
    // clear() drops the cells and headers but keeps the size of the table, so the counts are set
    // to 0 as well; OKBtnClick relies on rowCount() being 0 for a tab without data.
    Grids[page]->clear();
    Grids[page]->setRowCount(0);
    Grids[page]->setColumnCount(0);
    // The cast holds because the constructor gives each grid's page a QStackedLayout; showRows
    // relies on this too.
    static_cast<QStackedLayout*>(Grids[page]->parentWidget()->layout())->setCurrentWidget(EmptyLabels[page]);
}

void TImportToolForm::showRows(int page, const SheetRows& rows, const SheetLayout& layout)
{
    QTableWidget* g = Grids[page];
    g->clear();
    // Rows may differ in length, so the widest sets the column count. With rows of 3 and 5 cells
    // the table gets 5 columns, value(c) gives an empty text for the missing cells, and with 4
    // titles the fifth header stays blank.
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    g->setColumnCount(columns);
    g->setRowCount(int(rows.size()));
    const QStringList titles = layout.titles();
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << (c < titles.size() ? titles[c] : QString());
    g->setHorizontalHeaderLabels(header);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(rows[r].value(c));
            if (c >= 21)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    g->resizeColumnsToContents();
    static_cast<QStackedLayout*>(g->parentWidget()->layout())->setCurrentWidget(g);
    // The tab keeps the layout of the rows it shows because the template list is shared: after a
    // visit to another tab the list is back on the default, while this grid may still hold rows
    // loaded under a template.
    m_loaded[page] = layout;
}

// Reads the file anew, so cell edits and a sort order in the grid are lost.
void TImportToolForm::LoadWorkbook()
{
    const int page = LoadPageControl->currentIndex();
    if (LoadFilename->text().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>внешний файл</b> с данными для импорта."));
        return;
    }
    const SheetLayout layout = CurrentLayout();
    SheetRows rows;
    try {
        rows = DataRows(ReadWorkbookRows(LoadFilename->text(), &ctx().converter()), layout);
    } catch (const office::OfficeError& e) {
        // No old rows stay behind under the name of a file that failed to load. m_loaded keeps its
        // former layout, which has no effect while rowCount() is 0.
        clearGrid(page);
        // The message is HTML, so the error text is escaped; a < in it could otherwise be taken
        // for a tag.
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("Файл <b>не загружен</b>:<br>%1").arg(QString::fromStdString(e.what()).toHtmlEscaped()));
        return;
    }
    // A readable file without data rows brings no message here: the tab shows the empty text, and
    // OKBtnClick reports the missing data if pressed.
    if (rows.isEmpty()) {
        clearGrid(page);
        m_loaded[page] = layout;
        return;
    }
    showRows(page, rows, layout);
}

// Takes the texts from the cells and not from the file, so edits made in the grid are imported
// too. The result is a copy in which each row is as long as the table is wide; a cell without an
// item gives an empty text.
SheetRows TImportToolForm::GridRows() const
{
    const QTableWidget* g = CurrentGrid();
    SheetRows rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->columnCount(); ++c)
            row << (g->item(r, c) ? g->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

// The tab index has already changed when this runs, so the text signal of setText writes the name
// back to the new tab's own entry. LoadData comes last because it may read the file named in the
// field.
void TImportToolForm::pageChanged(int page)
{
    m_filling = true;
    LoadFilename->setText(m_fileNames[page]);
    m_filling = false;
    LoadData();
}

void TImportToolForm::LoadOpenFileBtnClick()
{
    // An unset ChooseFile acts like a cancelled dialog.
    const QString file = ChooseFile ? ChooseFile() : QString();
    if (file.isEmpty())
        return;
    LoadFilename->setText(file);
    // setText just remembers the name, so the load is started here; choosing the same file again
    // reloads it.
    LoadWorkbook();
    OKBtn->setFocus();
}

void TImportToolForm::ShowExampleBtnClick()
{
    // The sample follows the template chosen in the list now, not the layout the grid was loaded
    // with.
    const SheetLayout layout = CurrentLayout();
    try {
        const office::Workbook book = SampleWorkbook(layout);
        ShowDocument(ctx(), book, SampleSheetName(layout.mode));
    } catch (const office::OfficeError& e) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QString::fromStdString(e.what()).toHtmlEscaped());
    }
}

void TImportToolForm::TemplateEditBtnClick()
{
    TemplateEditBtn->setEnabled(false);
    // The manager gets the mode of the current tab; its changes come back through LoadData and
    // SelectTemplate.
    OpenImportTemplateManager(*this, CurrentMode());
    TemplateEditBtn->setEnabled(true);
}

void TImportToolForm::OKBtnClick()
{
    ctx().CheckConnection();
    const int mode = CurrentMode();
    const int page = LoadPageControl->currentIndex();
    if (LoadFilename->text().isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не указан <b>внешний файл</b> с данными для импорта."));
        return;
    }
    // The grid is read under the layout it was loaded with.
    const SheetLayout layout = m_loaded[page];
    const QTableWidget* g = Grids[page];
    // A template needs a column for each of its codes, the default layout a minimum set by the
    // mode. A template of 6 codes over a grid 4 columns wide is refused, since 4 < 6, and so is a
    // template left without codes.
    const int needed = layout.fromTemplate ? int(layout.codes.size()) : DefaultMinColumns(mode);
    if (g->rowCount() == 0 || (layout.fromTemplate && layout.codes.isEmpty()) || g->columnCount() < needed) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), NoDataMessage(mode));
        return;
    }
    ImportOptions options;
    // Copied before the run, so the firm list, which stays enabled, cannot change the firm of a
    // running import.
    options.firmName = LoadFirmCombo->currentText();
    options.manualNumbers = ctx().options().system.ManualOrderNumber;
    options.separateNumbers = ctx().options().system.SeparateNumber;
    m_running = true;
    // Cleared at each start; a stop left from the run before would otherwise end this one at its
    // first progress call.
    m_stop = false;
    // Turning off the tabs also keeps the current grid and its cells unchanged during the run.
    // CancelBtn stays enabled, as it is the way to stop. Restore has to list the same widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{OKBtn, UpdateBtn, LoadPageControl, LoadOpenFileBtn, LoadFilename, Template, TemplateEditBtn})
        w->setEnabled(false);
    Progress->setRange(0, g->rowCount());
    Progress->setValue(0);
    Progress->show();
    CancelBtn->setText(QStringLiteral("Остановить"));
    // The destructor runs on a normal end and on an exception alike, so the window does not stay
    // locked. It runs at the end of the method, after the call that shows the result has returned.
    struct Restore {
        TImportToolForm* w;
        ~Restore()
        {
            w->m_running = false;
            w->Progress->hide();
            w->CancelBtn->setText(QStringLiteral("Отмена"));
            for (QWidget* c : std::initializer_list<QWidget*>{w->OKBtn, w->UpdateBtn, w->LoadPageControl, w->LoadOpenFileBtn, w->LoadFilename,
                                                              w->Template, w->TemplateEditBtn})
                c->setEnabled(true);
        }
    } restore{this};
    // The lambda limits the life of gate to the import, so it is gone before the result message is
    // shown.
    const ImportResult result = [&] {
        const ui::InputOnlyTo gate(this);
        return ImportRows(ctx(), layout, GridRows(), options, [this](int done, int) {
        Progress->setValue(done);
        // Events are let through when done is a multiple of 20. A click on the stop button handled
        // at done = 40 sets m_stop, and this same call returns false; a click made at 41 waits
        // until 60.
        if (done % 20 == 0)
            QCoreApplication::processEvents();
        return !m_stop;
    });
    }();
    ctx().messages().ShowInformation(result.stopped ? QStringLiteral("Импорт остановлен") : QStringLiteral("Выполнено"), ResultMessage(mode, result));
}

// During a run the window stays open and the flag is set; the progress callback hands it to
// ImportRows by returning false.
void TImportToolForm::CancelBtnClick()
{
    if (m_running)
        m_stop = true;
    else
        CloseWindow();
}

void TImportToolForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("import_dannykh.html"));
        return;
    }
    // Escape takes the same way as the button, so during a run it stops the import and does not
    // close the window.
    if (e->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TImportToolForm* OpenImportTool(TChildWindowHost& host, QAction* command)
{
    // LoadData fills the template list, which the constructor leaves empty. A new window has no
    // file named yet, so no workbook is read.
    return OpenChildWindow<TImportToolForm>(host, {.name = QStringLiteral("ImportToolForm"), .command = command},
                                            {.load = [](TImportToolForm& w) { w.LoadData(); }});
}

}  // namespace kv
