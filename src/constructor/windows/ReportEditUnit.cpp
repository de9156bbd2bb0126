/*
 * Edits one report definition as an ordered list of column codes and saves it. The editor keeps
 * the codes in its tree rows, whose order from top to bottom is the order of the columns; the
 * picker works out one code from a row and an option and passes it to the editor's AddField. Each
 * window reaches the one that opened it through OwnerForm, set in `prepare`: without it the picker
 * adds nothing and the editor saves without refreshing the list. OkTag, set at opening, decides
 * whether OKBtnClick creates a definition or updates the one in Report_ID.
 */
#include "constructor/windows/ReportEditUnit.h"

#include "colreports/ReportDefinitions.h"
#include "constructor/ConstructorColumns.h"
#include "constructor/windows/ReportConstructorUnit.h"
#include "shell/AppContext.h"
#include "shell/DesktopEnvironment.h"
#include "shell/Session.h"
#include "shell/UserMessages.h"
#include "shell/UserSettings.h"
#include "ui/ErrorReport.h"
#include "ui/RowHover.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// In the editor's tree this holds the finished column code; in the picker's lists it holds the
// row's value, to which ChosenCode may still add an option's base.
constexpr int kCodeRole = Qt::UserRole + 1;
const char* const kEditorHelp = "/help/konstruktor_otchetov.html";

// F1 of both windows ends here; an empty page opens nothing.
void OpenHelp(AppContext& ctx)
{
    const QString page = ctx.env().Settings.serviceUrl(QString::fromUtf8(kEditorHelp));
    if (!page.isEmpty())
        ctx.opener().open(page);
}

}  // namespace

// Leaves the window in the state of a new definition: first row 1, the three boxes checked, no
// columns. OpenReportEditor then sets the caption and mode and, for a saved definition, has
// LoadDefinition overwrite these defaults.
TReportEditForm::TReportEditForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый шаблон отчета"));
    DependentWindows << QStringLiteral("AddFieldForm");
    auto* root = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Наименование отчета:<font color=red>*</font>"), this), 0, 0);
    ReportName = new QLineEdit(this);
    ReportName->setObjectName(QStringLiteral("ReportName"));
    ui::LimitToColumn(ReportName, QStringLiteral("Отчеты"), QStringLiteral("Отчет"));
    fields->addWidget(ReportName, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Бланк отчета:"), this), 1, 0);
    Blank = new QLineEdit(this);
    Blank->setObjectName(QStringLiteral("Blank"));
    ui::LimitToColumn(Blank, QStringLiteral("Отчеты"), QStringLiteral("TemplateFile"));
    // A plain file name of the blanks folder: no folder, no quote.
    Blank->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^'\\\\/:]*")), Blank));
    fields->addWidget(Blank, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral(".xls"), this), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Начало со строки:"), this), 2, 0);
    FirstRow = new QLineEdit(QStringLiteral("1"), this);
    FirstRow->setObjectName(QStringLiteral("FirstRow"));
    ui::LimitToFormat(FirstRow, 5);
    // Digits only, but an empty text passes too; OKBtnClick turns that into 1.
    FirstRow->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FirstRow));
    FirstRow->installEventFilter(this);
    fields->addWidget(FirstRow, 2, 1);
    fields->setColumnStretch(1, 1);
    root->addLayout(fields);

    auto* show = new QGroupBox(QStringLiteral("Отображать"), this);
    auto* showRow = new QHBoxLayout(show);
    ShowName = new QCheckBox(QStringLiteral("Заголовок"), show);
    ShowName->setObjectName(QStringLiteral("ShowName"));
    ShowTitle = new QCheckBox(QStringLiteral("Наименования"), show);
    ShowTitle->setObjectName(QStringLiteral("ShowTitle"));
    ShowSign = new QCheckBox(QStringLiteral("Подпись"), show);
    ShowSign->setObjectName(QStringLiteral("ShowSign"));
    for (QCheckBox* b : {ShowName, ShowTitle, ShowSign}) {
        b->setChecked(true);
        showRow->addWidget(b);
    }
    showRow->addStretch(1);
    root->addWidget(show);

    root->addWidget(new QLabel(QStringLiteral("Поля отчета:"), this));
    Grid = new QTreeWidget(this);
    // The colour is passed as a function and not as a value. `this->ctx()` is written out because
    // the constructor's parameter hides the method of the same name.
    ui::HighlightRowUnderMouse(Grid, [this] { return ui::ToQColor(AccentColors(this->ctx().options().personal.Accent).Lite); });
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(3);
    Grid->setHeaderLabels({QStringLiteral("Название поля"), QStringLiteral("Тип поля"), QStringLiteral("Удалить")});
    Grid->setRootIsDecorated(false);
    Grid->setUniformRowHeights(true);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setDragEnabled(true);
    Grid->setAcceptDrops(true);
    Grid->setDropIndicatorShown(true);
    // Dragging sets the order of the report's columns. The rows are moved and not copied, so a
    // drag can't double a code, and Codes() reads the new order straight from the tree.
    Grid->setDragDropMode(QAbstractItemView::InternalMove);
    // Otherwise the last section, "Удалить", would take the spare width meant for the names.
    Grid->header()->setStretchLastSection(false);
    Grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->header()->resizeSection(1, 180);
    Grid->header()->setDefaultAlignment(Qt::AlignCenter);
    QFont headerFont = Grid->header()->font();
    headerFont.setBold(true);
    Grid->header()->setFont(headerFont);
    // "Удалить" in the bold header font, with the section's margins.
    Grid->header()->resizeSection(2, QFontMetrics(headerFont).horizontalAdvance(QStringLiteral("Удалить")) + 28);
    Grid->viewport()->setCursor(Qt::SizeVerCursor);
    Grid->setMinimumHeight(180);
    root->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    NewBtn = new QPushButton(QStringLiteral("Добавить поле"), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить поле"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    buttons->addWidget(NewBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Создать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(720, 560);

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Appends one column. The title and category are looked up from the code for display only; the
// code in kCodeRole is what Codes() reads back. The limit on columns is tested in AddField, not
// here, so LoadDefinition shows a stored list as it is.
void TReportEditForm::addRow(int code)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, constructor::ColumnTitle(ctx(), code, true));
    item->setText(1, constructor::CodeCategory(code));
    item->setData(0, kCodeRole, code);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // ItemIsDropEnabled is left out on purpose: a row dropped onto another would become its child,
    // and Codes() and DeleteBtnClick walk the top level only. Rows can still be dropped between
    // others.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable);
    // The tick marks the row for DeleteBtnClick; an item shows a check box only once a check state
    // has been set.
    item->setCheckState(2, Qt::Unchecked);
    Grid->addTopLevelItem(item);
}

// Replaces the defaults of the window with a stored definition. If the ID can't be loaded, the
// fields keep what they had.
void TReportEditForm::LoadDefinition(int id)
{
    const std::optional<colreport::ConstructorDefinition> d =
        colreport::ConstructorDefinitions(ctx().db(), ctx().session().UserID).Load(id);
    if (!d)
        return;
    // OKBtnClick saves under this ID when OkTag isn't 0.
    Report_ID = id;
    ReportName->setText(d->name);
    Blank->setText(d->templateFile);
    // Anything up to 1 is shown as 1: a stored 0 appears as "1", a stored 5 as "5".
    FirstRow->setText(d->firstRow > 1 ? QString::number(d->firstRow) : QStringLiteral("1"));
    ShowName->setChecked(d->showName);
    ShowSign->setChecked(d->showSign);
    ShowTitle->setChecked(d->showTitle);
    // Without this a second load would append its columns to those of the first.
    Grid->clear();
    for (int code : d->codes)
        addRow(code);
}

// The result follows the rows as they stand after dragging. A code may occur more than once, since
// AddField doesn't look for duplicates.
QList<int> TReportEditForm::Codes() const
{
    QList<int> out;
    for (int i = 0; i < Grid->topLevelItemCount(); ++i)
        out << Grid->topLevelItem(i)->data(0, kCodeRole).toInt();
    return out;
}

void TReportEditForm::AddField(int code)
{
    // Tested before the row is added, so a count equal to the limit is already full: the last
    // permitted column goes in while one place is free, and the next is refused with the message.
    if (Grid->topLevelItemCount() >= colreport::kMaxConstructorColumns) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("Отчет может содержать <b>не более %1 полей</b>.").arg(colreport::kMaxConstructorColumns));
        return;
    }
    addRow(code);
    // The row was appended at the end, whichever row was current before; making it current shows
    // the user what was added, also when several are picked one after another.
    Grid->setCurrentItem(Grid->topLevelItem(Grid->topLevelItemCount() - 1));
}

void TReportEditForm::NewBtnClick()
{
    ctx().CheckConnection();
    NewBtn->setEnabled(false);
    OpenAddField(*host(), this);
    NewBtn->setEnabled(true);
}

// Removes the rows ticked under "Удалить", not the current one; the stored definition changes only
// with OKBtnClick. The loop runs backwards because taking a row shifts those after it. With rows 1
// and 2 of 0 to 2 ticked, a forward loop would take row 1, the old row 2 would become row 1, and
// the loop would end without seeing it. takeTopLevelItem hands the item over to the caller, hence
// the delete.
void TReportEditForm::DeleteBtnClick()
{
    for (int i = Grid->topLevelItemCount() - 1; i >= 0; --i)
        if (Grid->topLevelItem(i)->checkState(2) == Qt::Checked)
            delete Grid->takeTopLevelItem(i);
}

// Tests the name, the columns and the blank's name in that order. The first failure is reported
// and the window stays open with its input; the definition is put together and saved only when all
// three pass.
void TReportEditForm::OKBtnClick()
{
    const QString name = ReportName->text().trimmed();
    if (name.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не заполнено <b>наименование отчета</b>."));
        return;
    }
    if (Grid->topLevelItemCount() == 0) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не выбрано <b>ни одного поля</b> отчета."));
        return;
    }
    // The validator of the box restricts typing, but setText in LoadDefinition isn't held to it,
    // so the name is tested again before saving.
    if (!colreport::ConstructorDefinitions::PlainTemplateName(Blank->text())) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("Бланк отчета — это <b>имя файла</b> в папке бланков, без папки и кавычек."));
        return;
    }
    ctx().CheckConnection();
    colreport::ConstructorDefinition d;
    // A new definition goes to Save with the ID 0, whatever Report_ID holds.
    d.id = OkTag == 0 ? 0 : Report_ID;
    d.name = name;
    d.templateFile = Blank->text().trimmed();
    bool ok = false;
    // An empty text doesn't convert and becomes 1. A typed 0 does convert and is passed on as 0,
    // which LoadDefinition would show as 1.
    d.firstRow = FirstRow->text().toInt(&ok);
    if (!ok)
        d.firstRow = 1;
    d.showName = ShowName->isChecked();
    d.showSign = ShowSign->isChecked();
    d.showTitle = ShowTitle->isChecked();
    d.codes = Codes();
    colreport::ConstructorDefinitions store(ctx().db(), ctx().session().UserID);
    // False is reported as a name already in use. Nothing is logged or refreshed, and the window
    // stays open for another name.
    if (!store.Save(d)) {
        ctx().messages().ShowInformation(OkTag == 0 ? QStringLiteral("Ошибка создания") : QStringLiteral("Ошибка сохранения"),
                                         QStringLiteral("Отчет с данным наименованием <b>уже существует</b> в системе."));
        return;
    }
    // Read after Save, because a new definition went in with 0 and its ID is known only now;
    // SelectID below needs the same value.
    Report_ID = d.id;
    ctx().SaveToLog((OkTag == 0 ? QStringLiteral("Создание шаблона отчета ") : QStringLiteral("Редактирование шаблона отчета ")) + name);
    if (OwnerForm) {
        // The list is read again before SelectID: a new definition has no row until then, and a
        // renamed one may have moved.
        OwnerForm->LoadData();
        OwnerForm->SelectID(d.id);
    }
    CloseWindow();
}

// selectAll is put off to the next turn of the event loop because the line edit handles the focus
// or mouse event after this filter and would undo a selection made now. FirstRow is the timer's
// context object, so the call is dropped if the box is destroyed first.
bool TReportEditForm::eventFilter(QObject* watched, QEvent* e)
{
    // Entering the first row selects it whole, to be typed over.
    if (watched == FirstRow && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, FirstRow, ui::Guard([this] { FirstRow->selectAll(); }));
    return TChildForm::eventFilter(watched, e);
}

void TReportEditForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelp(ctx());
        return;
    }
    // Leaves as "Отмена" does, without passing through OKBtnClick, so nothing is saved.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

// Makes one tab for each entry of PickerPages, without the services' entries when
// TarificationService is off. Each Page record ties a tab's index to its list and its option
// group; LoadData fills the lists later.
TAddFieldForm::TAddFieldForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Добавить поле"));
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    const bool services = ctx.options().system.TarificationService;
    for (const constructor::PickerPage& p : constructor::PickerPages()) {
        if (p.services && !services)
            continue;
        Page page;
        page.caption = QString::fromUtf8(p.caption);
        auto* w = new QWidget(Pages);
        auto* box = new QVBoxLayout(w);
        box->addWidget(new QLabel(QStringLiteral("Выберите поле:"), w));
        page.list = new QTreeWidget(w);
        page.list->setObjectName(QStringLiteral("List") + page.caption);
        page.list->setColumnCount(1);
        page.list->setHeaderHidden(true);
        page.list->setRootIsDecorated(false);
        page.list->setUniformRowHeights(true);
        page.list->setMinimumHeight(160);
        box->addWidget(page.list, 1);
        // Created even for a page that gets no radio buttons, so ChosenCode can ask it without a
        // test; checkedId() of an empty group is -1.
        page.options = new QButtonGroup(w);
        page.options->setExclusive(true);
        // A single option leaves nothing to choose, so no button is shown and LoadData adds its
        // base to the rows instead.
        if (p.options.size() > 1) {
            auto* row = new QHBoxLayout;
            int i = 0;
            for (const constructor::PickerOption& o : p.options) {
                auto* b = new QRadioButton(QString::fromUtf8(o.caption), w);
                // The option's base serves as the button's ID in the group, so checkedId()
                // directly gives the number to add. The first button starts checked, so an option
                // is in force from the beginning.
                page.options->addButton(b, o.base);
                b->setChecked(i++ == 0);
                row->addWidget(b);
            }
            row->addStretch(1);
            box->addLayout(row);
        }
        // Kept because a page left out shifts the tabs after it: if the second of three entries is
        // skipped, the third gets index 1.
        page.index = Pages->addTab(w, page.caption);
        connect(page.list, &QTreeWidget::itemDoubleClicked, this, ui::Guard([this](QTreeWidgetItem*, int) { Add(); }));
        m_pages << page;
    }
    root->addWidget(Pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Добавить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    MoreBtn = new QPushButton(QStringLiteral("Добавить еще..."), this);
    MoreBtn->setObjectName(QStringLiteral("MoreBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(MoreBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(520, 420);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (Add())
            CloseWindow();
    }));
    connect(MoreBtn, &QPushButton::clicked, this, ui::Guard([this] { Add(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Pages are matched to their PickerPages entry by caption, since positions differ once an entry
// has been left out. Captions must therefore be unique, or a list would receive the rows of two
// entries. Clearing first makes a repeated call harmless.
void TAddFieldForm::LoadData()
{
    const auto& pages = constructor::PickerPages();
    for (Page& page : m_pages) {
        page.list->clear();
        for (const constructor::PickerPage& p : pages) {
            if (QString::fromUtf8(p.caption) != page.caption)
                continue;
            for (const auto& [value, title] : constructor::PickerRows(ctx(), p)) {
                auto* item = new QTreeWidgetItem(page.list, {title});
                // On a page with several options this bare value stays and ChosenCode adds the
                // base. With one option it is replaced just below by the sum: value 3 and base 200
                // are stored as 203.
                item->setData(0, kCodeRole, value);
                // The base of a catalogue page with one option.
                if (p.options.size() == 1)
                    item->setData(0, kCodeRole, value + p.options.first().base);
            }
        }
        // With a row chosen in advance, "Добавить" works at once; on an empty list ChosenCode
        // gives 0.
        if (page.list->topLevelItemCount() > 0)
            page.list->setCurrentItem(page.list->topLevelItem(0));
    }
}

// nullptr for an unknown caption and for a page the constructor left out.
QTreeWidget* TAddFieldForm::List(const QString& caption) const
{
    for (const Page& p : m_pages)
        if (p.caption == caption)
            return p.list;
    return nullptr;
}

// The group found may hold no buttons, as on a page with one option.
QButtonGroup* TAddFieldForm::Options(const QString& caption) const
{
    for (const Page& p : m_pages)
        if (p.caption == caption)
            return p.options;
    return nullptr;
}

// Adds the checked option's base to the value of the current row on the open tab: value 3 with
// base 100 gives 103. On a page without buttons checkedId() is -1, which counts as 0, so a stored
// 203 stays 203. 0 means that nothing is chosen.
int TAddFieldForm::ChosenCode() const
{
    for (const Page& p : m_pages) {
        if (p.index != Pages->currentIndex())
            continue;
        const QTreeWidgetItem* item = p.list->currentItem();
        if (!item)
            return 0;
        const int value = item->data(0, kCodeRole).toInt();
        const int base = p.options->checkedId();
        return value + (base > 0 ? base : 0);
    }
    return 0;
}

// True says that the code was handed to the editor, not that it was accepted: AddField may still
// refuse it at the column limit. OKBtn closes the window on true, while MoreBtn and the double
// click ignore the result and keep it open.
bool TAddFieldForm::Add()
{
    const int code = ChosenCode();
    if (code == 0 || !OwnerForm)
        return false;
    OwnerForm->AddField(code);
    return true;
}

void TAddFieldForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelp(ctx());
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TReportEditForm* OpenReportEditor(TChildWindowHost& host, TReportConstructorForm* owner, int id)
{
    // Looked up in the owner's table for the caption of the window's button only. It stays empty
    // without an owner or a matching row.
    QString name;
    if (id != 0)
        for (int i = 0; owner && i < owner->Grid->rowCount(); ++i)
            if (owner->Grid->item(i, 0)->text().toInt() == id)
                name = owner->Grid->item(i, 1)->text();
    const QString caption = id == 0 ? QStringLiteral("Новый шаблон отчета") : QStringLiteral("Редактирование шаблона отчета");
    return OpenChildWindow<TReportEditForm>(
        host, {.name = QStringLiteral("ReportEditForm"), .buttonCaption = id == 0 ? caption : caption + QStringLiteral(": ") + name},
        {.prepare =
             [&](TReportEditForm& w) {
                 w.setWindowTitle(caption);
                 w.OwnerForm = owner;
                 // Goes with the button's text below: 0 creates, 1 saves under the ID that
                 // LoadDefinition has kept.
                 w.OkTag = id == 0 ? 0 : 1;
                 w.OKBtn->setText(id == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
                 if (id != 0)
                     w.LoadDefinition(id);
             },
         .load =
             [id](TReportEditForm& w) {
                 // A new definition starts with its name, a saved one with its columns.
                 if (id == 0)
                     w.ReportName->setFocus();
                 else
                     w.Grid->setFocus();
             }});
}

TAddFieldForm* OpenAddField(TChildWindowHost& host, TReportEditForm* owner)
{
    // The name as it stands in the editor's box, saved or not; an empty one gives an empty button
    // caption.
    const QString name = owner ? owner->ReportName->text() : QString();
    return OpenChildWindow<TAddFieldForm>(
        host, {.name = QStringLiteral("AddFieldForm"), .buttonCaption = name.isEmpty() ? QString() : name + QStringLiteral(": Добавить поле")},
        {.prepare = [owner](TAddFieldForm& w) { w.OwnerForm = owner; },
         .load = [](TAddFieldForm& w) {
             w.LoadData();
             // LoadData has just made a row current, so the focused button can add it with one key
             // press.
             w.OKBtn->setFocus();
         }});
}

}  // namespace kv
