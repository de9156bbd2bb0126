/*
 * Lists the import templates of one mode, edits a template as an ordered list of columns and picks
 * further columns for it. A window gets its Mode and OwnerForm in the prepare step of
 * OpenChildWindow, and results travel back as calls on OwnerForm: a picked code becomes a row of
 * the editor, and a saved template refreshes the list and then the import window. The rows carry
 * their template ID or column code in the Qt::UserRole data of column 0. Edits stay in the
 * editor's grid until its OKBtnClick stores them, while a deletion is stored straight from the
 * list.
 */
#include "imports/windows/ImportTemplateUnit.h"

#include "colreports/ReportDefinitions.h"
#include "imports/ImportColumns.h"
#include "imports/windows/ImportToolUnit.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kv {

using namespace imports;

namespace {

// The number of columns follows from headers: the editor passes two titles and so gets the second
// column that holds its check boxes, while the other two windows get one.
QTreeWidget* List(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* g = new QTreeWidget(parent);
    g->setObjectName(name);
    g->setColumnCount(int(headers.size()));
    g->setHeaderLabels(headers);
    g->setRootIsDecorated(false);
    g->setUniformRowHeights(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setMinimumHeight(160);
    return g;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Built anew at each call, so the connection and the user ID are those of the moment and no window
// keeps a store of its own.
colreport::ImportTemplates Store(AppContext& ctx)
{
    return colreport::ImportTemplates(ctx.db(), ctx.session().UserID);
}

}  // namespace

// The list.

TImportTemplateManagerForm::TImportTemplateManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    // The same string is the window name in OpenEditor, so the two must be changed together.
    DependentWindows << QStringLiteral("ImportTemplateEditForm");
    auto* root = new QVBoxLayout(this);
    Grid = List(this, QStringLiteral("Grid"), {QStringLiteral("Наименование шаблона")});
    root->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    NewBtn = Button(this, "NewBtn", QStringLiteral("Создать"));
    EditBtn = Button(this, "EditBtn", QStringLiteral("Редактировать"));
    DeleteBtn = Button(this, "DeleteBtn", QStringLiteral("Удалить"));
    CloseBtn = Button(this, "CloseBtn", QStringLiteral("Закрыть"));
    for (QPushButton* b : {NewBtn, EditBtn, DeleteBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    root->addLayout(buttons);
    resize(460, 360);
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(Grid, &QTreeWidget::itemDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
}

// Rebuilds the rows from the database. The first row becomes current, so editing and deleting have
// a target at once; the row selected before the reload is not restored, and with no templates
// SelectedID gives 0.
void TImportTemplateManagerForm::LoadData()
{
    Grid->clear();
    for (const auto& [id, name] : Store(ctx()).List(Mode)) {
        auto* item = new QTreeWidgetItem(Grid, {name});
        item->setData(0, Qt::UserRole, id);
    }
    if (Grid->topLevelItemCount() > 0)
        Grid->setCurrentItem(Grid->topLevelItem(0));
}

// OwnerForm is a QPointer and turns null when the import window is destroyed; the list then goes
// on working without it.
void TImportTemplateManagerForm::UpdateList(const QString& s)
{
    if (!OwnerForm)
        return;
    // The rebuild leaves the import window on its default layout, so an empty s means staying
    // there. It also matters when s was already chosen: selecting it again changes the shown text
    // back, and if a file is named there, the workbook is read again with the columns now stored.
    OwnerForm->LoadData();
    if (!s.isEmpty())
        OwnerForm->SelectTemplate(s);
}

int TImportTemplateManagerForm::SelectedID() const
{
    const QTreeWidgetItem* item = Grid->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// The name is read from the database for the caption and the name field, while LoadTemplate
// fetches the columns by itself. If the ID no longer loads, the name stays empty.
TImportTemplateEditForm* TImportTemplateManagerForm::OpenEditor(int id)
{
    TImportTemplateManagerForm& list = *this;
    QString name;
    if (id != 0)
        if (const auto t = Store(ctx()).Load(id))
            name = t->name;
    const QString kind = GetModeName(list.Mode);
    return OpenChildWindow<TImportTemplateEditForm>(
        *list.host(),
        {.name = QStringLiteral("ImportTemplateEditForm"), .buttonCaption = id == 0 ? QString() : QStringLiteral("Редактирование шаблона импорта %1: %2").arg(kind, name)},
        {.prepare =
             [&](TImportTemplateEditForm& w) {
                 w.Mode = list.Mode;
                 w.OwnerForm = &list;
                 w.setWindowTitle(id == 0 ? QStringLiteral("Новый шаблон импорта ") + kind : QStringLiteral("Редактирование шаблона импорта ") + kind);
                 w.OKBtn->setText(id == 0 ? QStringLiteral("Создать") : QStringLiteral("Сохранить"));
             },
         .load =
             [id, name](TImportTemplateEditForm& w) {
                 // A new template skips LoadTemplate, so Template_ID keeps its 0, which OKBtnClick
                 // takes as the sign to create.
                 if (id != 0) {
                     w.ReportName->setText(name);
                     w.LoadTemplate(id);
                     w.Grid->setFocus();
                 } else {
                     w.ReportName->setFocus();
                 }
             }});
}

void TImportTemplateManagerForm::NewBtnClick()
{
    // Disabled while the editor is being opened, so further clicks in that time do nothing.
    NewBtn->setEnabled(false);
    OpenEditor(0);
    NewBtn->setEnabled(true);
}

void TImportTemplateManagerForm::EditBtnClick()
{
    const int id = SelectedID();
    if (id == 0)
        return;
    EditBtn->setEnabled(false);
    OpenEditor(id);
    EditBtn->setEnabled(true);
}

void TImportTemplateManagerForm::DeleteBtnClick()
{
    const int id = SelectedID();
    if (id == 0)
        return;
    ctx().CheckConnection();
    if (!ctx().messages().AskQuestion(QStringLiteral("Подтверждение удаления"), QStringLiteral("Вы действительно хотите <b>удалить шаблон</b> импорта данных?")))
        return;
    // Taken before LoadData clears the grid, because the comparison with the import window's
    // choice comes after that.
    const QString name = Grid->currentItem()->text(0);
    Store(ctx()).Delete(id);
    ctx().SaveToLog(QStringLiteral("Удаление шаблона импорта данных ") + name);
    LoadData();
    // The import window no longer offers it.
    if (OwnerForm) {
        // Rebuilding resets the import window's choice, so a template that still exists is chosen
        // again by name. With B shown, deleting A passes B on; deleting B passes an empty string
        // and leaves the default layout chosen.
        const QString shown = OwnerForm->Template->currentText();
        UpdateList(shown == name ? QString() : shown);
    }
}

void TImportTemplateManagerForm::keyPressEvent(QKeyEvent* e)
{
    // The keys call the same methods as the buttons, so F2 and Delete do nothing without a
    // selected row.
    switch (e->key()) {
    case Qt::Key_F2: EditBtnClick(); return;
    case Qt::Key_Delete: DeleteBtnClick(); return;
    case Qt::Key_Escape: CloseWindow(); return;
    default: TChildForm::keyPressEvent(e);
    }
}

// The editor.

TImportTemplateEditForm::TImportTemplateEditForm(AppContext& ctx) : TChildForm(ctx)
{
    DependentWindows << QStringLiteral("AddTemplateFieldForm");
    auto* root = new QVBoxLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Наименование шаблона: <font color=\"red\">*</font>"), this);
    root->addWidget(nameLabel);
    ReportName = new QLineEdit(this);
    ReportName->setObjectName(QStringLiteral("ReportName"));
    ui::LimitToColumn(ReportName, QStringLiteral("Отчеты"), QStringLiteral("Отчет"));
    root->addWidget(ReportName);
    root->addWidget(new QLabel(QStringLiteral("Поля шаблона:"), this));
    Grid = List(this, QStringLiteral("Grid"), {QStringLiteral("Название поля"), QStringLiteral("Удалить")});
    Grid->setDragEnabled(true);
    Grid->setAcceptDrops(true);
    Grid->setDropIndicatorShown(true);
    // InternalMove moves a dragged row instead of copying it, so dragging changes the order of the
    // columns, which Codes() reads, and not their number.
    Grid->setDragDropMode(QAbstractItemView::InternalMove);
    Grid->header()->setStretchLastSection(false);
    Grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    root->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    NewBtn = Button(this, "NewBtn", QStringLiteral("Добавить поле"));
    DeleteBtn = Button(this, "DeleteBtn", QStringLiteral("Удалить поле"));
    OKBtn = Button(this, "OKBtn", QStringLiteral("Создать"));
    CancelBtn = Button(this, "CancelBtn", QStringLiteral("Отмена"));
    buttons->addWidget(NewBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(560, 460);
    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Setting Template_ID is what makes a later OKBtnClick save this template instead of creating one.
// The grid is cleared first because AddField appends; an ID that no longer loads leaves it empty.
void TImportTemplateEditForm::LoadTemplate(int id)
{
    Template_ID = id;
    Grid->clear();
    if (const auto t = Store(ctx()).Load(id))
        for (int code : t->codes)
            AddField(code);
}

void TImportTemplateEditForm::AddField(int code)
{
    auto* item = new QTreeWidgetItem(Grid, {GetColumnTitle(code), QString()});
    item->setData(0, Qt::UserRole, code);
    // The check box marks the field for DeleteBtnClick; it is not part of what is stored.
    item->setCheckState(1, Qt::Unchecked);
    // Without the drop flag a row can be dropped between rows but not onto another one. Dropped
    // onto one it would become its child, and Codes() and DeleteBtnClick walk the top level and
    // would miss it.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
}

// The row order is the column order of the template, and a repeated code stays repeated: rows with
// the codes 7, 3, 7 give {7, 3, 7}.
QList<int> TImportTemplateEditForm::Codes() const
{
    QList<int> codes;
    for (int i = 0; i < Grid->topLevelItemCount(); ++i)
        codes << Grid->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return codes;
}

void TImportTemplateEditForm::NewBtnClick()
{
    NewBtn->setEnabled(false);
    OpenPicker();
    NewBtn->setEnabled(true);
}

TAddTemplateFieldForm* TImportTemplateEditForm::OpenPicker()
{
    const QString name = ReportName->text();
    return OpenChildWindow<TAddTemplateFieldForm>(
        *host(),
        {.name = QStringLiteral("AddTemplateFieldForm"),
         .buttonCaption = name.isEmpty() ? QStringLiteral("Добавить поле") : name + QStringLiteral(": Добавить поле")},
        {.prepare =
             [this](TAddTemplateFieldForm& w) {
                 // Mode has to be set before LoadData runs, since LoadData lists the columns of
                 // that mode.
                 w.Mode = Mode;
                 w.OwnerForm = this;
             },
         .load =
             [](TAddTemplateFieldForm& w) {
                 w.LoadData();
                 w.OKBtn->setFocus();
             }});
}

void TImportTemplateEditForm::DeleteBtnClick()
{
    // Goes from the last row up, since taking a row out shifts those below it. With rows 1 and 2
    // checked, going down would remove 1, leave the old row 2 at index 1 and step past it.
    // takeTopLevelItem hands the item over, so it is deleted here.
    for (int i = Grid->topLevelItemCount() - 1; i >= 0; --i)
        if (Grid->topLevelItem(i)->checkState(1) == Qt::Checked)
            delete Grid->takeTopLevelItem(i);
}

// Checks first and stores last: a failed check returns with the window open and the database
// unchanged, so the entry can be corrected and the button pressed again. Of several missing
// required columns, the first in the order of RequiredCodes is named.
void TImportTemplateEditForm::OKBtnClick()
{
    // Spaces around the name are dropped, so a name made of spaces alone counts as empty.
    const QString name = ReportName->text().trimmed();
    if (name.isEmpty()) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не заполнено <b>наименование шаблона</b>."));
        return;
    }
    const QList<int> codes = Codes();
    if (codes.isEmpty())
        return;
    ctx().CheckConnection();
    for (int code : RequiredCodes(Mode))
        if (!codes.contains(code)) {
            ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                             QStringLiteral("В шаблон необходимо включить обязательное поле — <b>%1</b>.").arg(GetColumnTitle(code)));
            return;
        }
    // Repeated codes count each time. Exactly kMaxImportColumns fields still pass.
    if (codes.size() > colreport::kMaxImportColumns) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка заполнения"),
                                         QStringLiteral("В шаблоне может быть <b>не более %1 полей</b>.").arg(colreport::kMaxImportColumns));
        return;
    }
    colreport::ImportTemplate t{Template_ID, Mode, name, codes};
    // Kept now because Template_ID takes the saved ID below, before the log text is chosen.
    const bool created = Template_ID == 0;
    // Save also does the check for a duplicate name: false means the name is taken, and the window
    // stays open for another one.
    if (!Store(ctx()).Save(t)) {
        ctx().messages().ShowInformation(created ? QStringLiteral("Ошибка создания") : QStringLiteral("Ошибка сохранения"),
                                         QStringLiteral("Шаблон с данным наименованием <b>уже существует</b> в системе."));
        return;
    }
    Template_ID = t.id;
    ctx().SaveToLog((created ? QStringLiteral("Создание шаблона импорта ") : QStringLiteral("Редактирование шаблона импорта ")) + name);
    if (OwnerForm) {
        // The list reloads itself first and then passes the saved name on to the import window,
        // which chooses it.
        OwnerForm->LoadData();
        OwnerForm->UpdateList(name);
    }
    CloseWindow();
}

// The picker.

TAddTemplateFieldForm::TAddTemplateFieldForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Добавить поле"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Выберите поле:"), this));
    Grid = List(this, QStringLiteral("Grid"), {QStringLiteral("Поле")});
    Grid->setHeaderHidden(true);
    root->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    OKBtn = Button(this, "OKBtn", QStringLiteral("Добавить"));
    MoreBtn = Button(this, "MoreBtn", QStringLiteral("Добавить еще..."));
    CancelBtn = Button(this, "CancelBtn", QStringLiteral("Отмена"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(MoreBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    resize(420, 460);
    // OKBtn closes the window after a field was really added; MoreBtn and a double click add one
    // and leave the window open for more.
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (AddSelected())
            CloseWindow();
    }));
    connect(MoreBtn, &QPushButton::clicked, this, ui::Guard([this] { AddSelected(); }));
    connect(Grid, &QTreeWidget::itemDoubleClicked, this, ui::Guard([this] { AddSelected(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
}

// Offers each column that ModeCodes gives, including those already in the editor, so the same one
// can be added twice. The first is made current, so the focused OKBtn has something to add at
// once.
void TAddTemplateFieldForm::LoadData()
{
    Grid->clear();
    for (int code : ModeCodes(Mode)) {
        auto* item = new QTreeWidgetItem(Grid, {GetColumnTitle(code)});
        item->setData(0, Qt::UserRole, code);
    }
    if (Grid->topLevelItemCount() > 0)
        Grid->setCurrentItem(Grid->topLevelItem(0));
}

// Also false when the editor is gone. The field goes into the editor's grid; nothing is stored
// until the editor itself is confirmed.
bool TAddTemplateFieldForm::AddSelected()
{
    const QTreeWidgetItem* item = Grid->currentItem();
    if (!item || !OwnerForm)
        return false;
    OwnerForm->AddField(item->data(0, Qt::UserRole).toInt());
    return true;
}

TImportTemplateManagerForm* OpenImportTemplateManager(TImportToolForm& owner, int mode)
{
    return OpenChildWindow<TImportTemplateManagerForm>(*owner.host(), {.name = QStringLiteral("ImportTemplateManagerForm")},
                                                       {.prepare =
                                                            [&owner, mode](TImportTemplateManagerForm& w) {
                                                                // OwnerForm is the way back for a saved template's
                                                                // name. Mode is set before LoadData is called,
                                                                // because LoadData asks the store for the templates
                                                                // of that mode.
                                                                w.OwnerForm = &owner;
                                                                w.Mode = mode;
                                                                w.setWindowTitle(QStringLiteral("Шаблоны импорта ") + GetModeName(mode));
                                                                w.LoadData();
                                                            }});
}

}  // namespace kv
