/*
 * Provides two child windows, the list of SMS templates and the editor of a single one, which
 * holds a text for the client's contact and a text for the driver. The list passes the chosen id
 * to the editor's Open, or 0 for a new template, together with itself as the owner. The editor
 * builds its two tabs with the same page method, and clicks on their placeholder links end in
 * InsertPlaceholder. After a successful save it has the owner reload and then closes; an editor
 * opened from the settings dialog has no owner. Both windows read and write templates through
 * SmsTemplates, and the editor itself queries only the information positions.
 */
#include "messaging/windows/SmsTemplateUnit.h"

#include "shell/windows/CatalogueForms.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Each pair is the placeholder that goes into the text and the explanation beside it; page shows
// them in this order. Both are UTF-8 and have to be decoded with fromUtf8.
const QList<std::pair<const char*, const char*>> kClientPlaceholders = {
    {"$ЗАКАЗ$", "— № заказа"},
    {"$ДАТА$", "— дата начала заказа"},
    {"$ВРЕМЯ$", "— время начала заказа"},
    {"$ДАТА_ОК$", "— дата окончания заказа"},
    {"$ВРЕМЯ_ОК$", "— время окончания заказа"},
    {"$МАРКА$", "— марка автомобиля"},
    {"$ГОСНОМЕР$", "— номер автомобиля"},
    {"$ПРИЦЕП$", "— данные по прицепу"},
    {"$ВОДИТЕЛЬ$", "— ФИО водителя"},
    {"$ТЕЛЕФОН$", "— телефон водителя"},
    {"$ПАСПОРТ$", "— паспорт водителя"},
    {"$ВУ$", "— водительское удостоверение водителя"},
    {"$СУММА$", "— сумма заказа"},
    {"$КЛТ_N$", "— № заказа клиента"},
};

// The same placeholder can mean something else here than in the client's list: $ТЕЛЕФОН$ is the
// customer's phone and not the driver's, and $СУММА$ is the driver's sum, while the client's is
// $СУММАКЛТ$. A text copied from one tab to the other may therefore need other placeholders.
const QList<std::pair<const char*, const char*>> kDriverPlaceholders = {
    {"$ЗАКАЗ$", "— № заказа"},
    {"$ДАТА$", "— дата заказа"},
    {"$ВРЕМЯ$", "— время заказа"},
    {"$ДАТА_ОК$", "— дата окончания заказа"},
    {"$ВРЕМЯ_ОК$", "— время окончания заказа"},
    {"$ЗАГРУЗКА$", "— адрес загрузки"},
    {"$РАЗГРУЗКА$", "— адрес разгрузки"},
    {"$ЗАКАЗЧИК$", "— ФИО заказчика"},
    {"$ТЕЛЕФОН$", "— телефон заказчика"},
    {"$КЛИЕНТ$", "— организация"},
    {"$СУММА$", "— сумма водителю"},
    {"$СУММАКЛТ$", "— сумма заказа клиента"},
    {"$ГРУЗ$", "— наименование груза"},
    {"$КОМПЛЕКТ$", "— комплектация груза"},
    {"$УСЛОВИЯ$", "— особые условия"},
    {"$ТИП_ЗАГР$", "— тип загрузки"},
    {"$ТИП_ВЫГР$", "— тип выгрузки"},
    {"$ВОДИТЕЛЬ$", "— ФИО водителя"},
    {"$КЛТ_N$", "— № заказа клиента"},
    {"$МАРШРУТ$", "— описание сложного маршрута"},
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

}  // namespace

// The list.

TSMSTemplateManagerForm::TSMSTemplateManagerForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(U("Шаблоны SMS"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(U("Шаблоны SMS-сообщений в системе:"), this));
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The hidden column 0 carries the id as text for CurrentId and for finding the row again in
    // LoadData.
    Grid->setColumnHidden(0, true);
    Grid->horizontalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setVisible(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    NewBtn = button(this, "NewBtn", U("Создать"));
    EditBtn = button(this, "EditBtn", U("Редактировать"));
    DeleteBtn = button(this, "DeleteBtn", U("Удалить"));
    CloseBtn = button(this, "CloseBtn", U("Закрыть"));
    buttons->addWidget(NewBtn);
    buttons->addWidget(EditBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    col->addLayout(buttons);
    // This has to be the very name under which TSMSTemplateForm::Open opens the editor.
    DependentWindows << QStringLiteral("SMSTemplateForm");

    connect(NewBtn, &QPushButton::clicked, this, ui::Guard([this] { NewBtnClick(); }));
    connect(EditBtn, &QPushButton::clicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(Grid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this] { EditBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, ui::Guard([this] { DeleteBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {420, 360});
}

TSMSTemplateManagerForm* TSMSTemplateManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TSMSTemplateManagerForm>(
        host, {.name = QStringLiteral("SMSTemplateManagerForm"), .command = command},
        {.load = [](TSMSTemplateManagerForm& w) {
            w.LoadData();
            w.Grid->setFocus();
        }});
}

// Refills the grid and keeps the selection by id, not by row. With ids 3, 5 and 8 and 5 chosen,
// row 1 is selected again; if 5 has just been deleted, no row matches and the selection falls to
// row 0. The editor calls this too, after a save.
void TSMSTemplateManagerForm::LoadData()
{
    // The id has to be read before the rows are removed, since it is taken from the current row.
    const qint64 current = CurrentId();
    const QList<SmsTemplate> list = SmsTemplates(ctx()).List();
    Grid->setRowCount(0);
    int select = 0;
    for (const SmsTemplate& t : list) {
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        Grid->setItem(row, 0, new QTableWidgetItem(QString::number(t.id)));
        Grid->setItem(row, 1, new QTableWidgetItem(t.name));
        if (t.id == current)
            select = row;
    }
    if (Grid->rowCount() > 0)
        Grid->selectRow(select);
}

// Returns 0 when no row is current, which is also the id that means a new template to the editor.
// That is why EditBtnClick stops on 0 instead of passing it on.
qint64 TSMSTemplateManagerForm::CurrentId() const
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0))
        return 0;
    return Grid->item(row, 0)->text().toLongLong();
}

void TSMSTemplateManagerForm::NewBtnClick()
{
    // The list passes itself as the owner, so that the editor can refresh it after saving.
    TSMSTemplateForm::Open(*host(), 0, this);
}

void TSMSTemplateManagerForm::EditBtnClick()
{
    const qint64 id = CurrentId();
    if (id == 0)
        return;
    ctx().CheckConnection();
    TSMSTemplateForm::Open(*host(), id, this);
}

void TSMSTemplateManagerForm::DeleteBtnClick()
{
    const qint64 id = CurrentId();
    if (id == 0)
        return;
    if (!AskQuestion(U("Подтверждение удаления"), U("Вы действительно хотите <b>удалить SMS-шаблон?</b>")))
        return;
    // Checked only after the answer, since the question may have been open for a long time.
    ctx().CheckConnection();
    SmsTemplates(ctx()).Remove(id);
    LoadData();
}

void TSMSTemplateManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("sms_nastrojki.html"));
        return;
    }
    if (e->key() == Qt::Key_F2) {
        // A key press does not come through the guarded connections of the buttons, so the command
        // is guarded here; Qt does not support exceptions that leave an event handler.
        ui::RunGuarded([this] { EditBtnClick(); });
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        ui::RunGuarded([this] { DeleteBtnClick(); });
        return;
    }
    TChildForm::keyPressEvent(e);
}

// The editor.

TSMSTemplateForm::TSMSTemplateForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(U("Новый SMS-шаблон"));
    auto* col = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(U("Наименование: <font color=\"#FF0000\">*</font>"), this));
    TemplateName = new QLineEdit(this);
    TemplateName->setObjectName(QStringLiteral("TemplateName"));
    ui::LimitToColumn(TemplateName, QStringLiteral("SMS"), QStringLiteral("ServiceLogin"));
    nameRow->addWidget(TemplateName, 1);
    col->addLayout(nameRow);

    Pages = new QTabWidget(this);
    // page creates the widgets and stores them in the members passed by reference, so these are
    // usable only after the call. The index has to agree with InsertPlaceholder, where 0 selects
    // CLT_MSG.
    Pages->addTab(page(0, CLT_MSG, CLT_Info, CLT_InfoCode, kClientPlaceholders), U("Контакт Клт"));
    Pages->addTab(page(1, WRK_MSG, WRK_Info, WRK_InfoCode, kDriverPlaceholders), U("Водитель / Контакт Исп"));
    col->addWidget(Pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = button(this, "OKBtn", U("Создать"));
    CancelBtn = button(this, "CancelBtn", U("Отмена"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {640, 520});
}

// Builds one tab: the text and the information positions on the left, the placeholder links on the
// right. The pointers text, info and code are outputs. The index sets the prefix of the object
// names and goes along with each link, so that a click reaches the text of its own tab.
QWidget* TSMSTemplateForm::page(int index, QPlainTextEdit*& text, QComboBox*& info, QLabel*& code,
                                const QList<std::pair<const char*, const char*>>& placeholders)
{
    const QString prefix = index == 0 ? QStringLiteral("CLT_") : QStringLiteral("WRK_");
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    auto* left = new QVBoxLayout;
    text = new QPlainTextEdit(w);
    text->setObjectName(index == 0 ? QStringLiteral("CLT_MSG") : QStringLiteral("WRK_MSG"));
    ui::LimitPlainText(text, kSmsTemplateTextLength);
    left->addWidget(text, 1);
    left->addWidget(new QLabel(U("Информационные позиции:"), w));
    auto* infoRow = new QHBoxLayout;
    info = new QComboBox(w);
    info->setObjectName(prefix + QStringLiteral("Info"));
    infoRow->addWidget(info, 1);
    // The link starts without text and gets a code only when a position is picked, so until then a
    // click on it inserts nothing.
    auto* codeLink = new ui::TLinkLabel(QString(), w);
    codeLink->setObjectName(prefix + QStringLiteral("InfoCode"));
    code = codeLink;
    infoRow->addWidget(codeLink);
    left->addLayout(infoRow);
    row->addLayout(left, 1);

    auto* scroll = new QScrollArea(w);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* grid = new QGridLayout(list);
    int r = 0;
    for (const auto& [placeholder, description] : placeholders) {
        const QString p = QString::fromUtf8(placeholder);
        auto* link = new ui::TLinkLabel(p, list);
        // The names count from 0 in the order of the list: $ДАТА$, the second of the client's
        // placeholders, becomes CLT_Link1. Reordering a list changes these names.
        link->setObjectName(prefix + QStringLiteral("Link") + QString::number(r));
        // The placeholder is captured by value, because p ends with each pass of the loop while
        // the link stays.
        connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, index, p] { InsertPlaceholder(index, p); }));
        grid->addWidget(link, r, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(description), list), r, 1);
        ++r;
    }
    // After the loop r is the first free row, 14 for the client's 14 placeholders. Giving it the
    // stretch keeps the links together at the top when the area is higher than the list.
    grid->setRowStretch(r, 1);
    scroll->setWidget(list);
    row->addWidget(scroll, 1);

    // The slots run long after this call returns, so they hold copies of the pointers and not the
    // reference parameters.
    QComboBox* infoBox = info;
    QLabel* codeLabel = code;
    // activated comes only from a choice by the user, not from code, so filling the boxes in
    // LoadData starts no query.
    connect(info, &QComboBox::activated, this, [this, infoBox, codeLabel] {
        ui::RunGuarded([&] {
            // The box holds only names, so the code is looked up by the name. If several positions
            // share it, the first row returned decides; if none is found, the label is emptied and
            // its link does nothing.
            db::Query q(ctx().db(), QStringLiteral("select ИнфоКод from ИнфоПозиции where Наименование=:Наименование"));
            q.bind(QStringLiteral("Наименование"), infoBox->currentText()).open();
            codeLabel->setText(q.isEmpty() ? QString() : q.str(QStringLiteral("ИнфоКод")));
            OKBtn->setFocus();
        });
    });
    // The label is read at the moment of the click, so the code of the position picked last is
    // inserted.
    connect(codeLink, &ui::TLinkLabel::clicked, this, ui::Guard([this, index, codeLabel] {
        if (!codeLabel->text().isEmpty())
            InsertPlaceholder(index, codeLabel->text());
    }));
    return w;
}

TSMSTemplateForm* TSMSTemplateForm::Open(TChildWindowHost& host, qint64 id, TSMSTemplateManagerForm* owner)
{
    return OpenChildWindow<TSMSTemplateForm>(
        host, {.name = QStringLiteral("SMSTemplateForm")},
        {.prepare =
             [id, owner](TSMSTemplateForm& w) {
                 // LoadTemplate runs only for an id other than 0, so a new template keeps the
                 // title and the button caption given by the constructor.
                 w.Owner = owner;
                 w.LoadData();
                 if (id != 0)
                     w.LoadTemplate(id);
             },
         .load =
             [id](TSMSTemplateForm& w) {
                 // A new template starts in the name, which is required; an existing one already
                 // has it, so the focus goes to the save button.
                 if (id == 0)
                     w.TemplateName->setFocus();
                 else
                     w.OKBtn->setFocus();
             }});
}

void TSMSTemplateForm::LoadData()
{
    // Positions without a code are left out, as there would be nothing to insert for them.
    db::Query q(ctx().db(), QStringLiteral("select Наименование from ИнфоПозиции where ИнфоКод<>'' "
                                           "order by Наименование"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.str(QStringLiteral("Наименование"));
    for (QComboBox* box : {CLT_Info, WRK_Info}) {
        box->clear();
        box->addItems(names);
        // addItems makes the first name current while the code label is still empty. With -1 the
        // box is blank too, and the two agree until the user picks a position.
        box->setCurrentIndex(-1);
    }
}

void TSMSTemplateForm::LoadTemplate(qint64 id)
{
    const std::optional<SmsTemplate> t = SmsTemplates(ctx()).Load(id);
    if (!t)
        return;
    // The id marks the form as editing: OKBtnClick passes it to Save within the template and words
    // the duplicate name message by it.
    ID = id;
    setWindowTitle(U("Редактирование SMS-шаблона"));
    OKBtn->setText(U("Сохранить"));
    TemplateName->setText(t->name);
    CLT_MSG->setPlainText(t->clientText);
    WRK_MSG->setPlainText(t->driverText);
}

bool TSMSTemplateForm::OKBtnClick()
{
    SmsTemplate t{ID, TemplateName->text(), CLT_MSG->toPlainText(), WRK_MSG->toPlainText()};
    // On either error the window stays open with everything as typed; only None goes on to the
    // refresh and the closing.
    switch (SmsTemplates(ctx()).Save(t)) {
    case SmsTemplates::SaveError::EmptyName:
        ShowInformation(U("Ошибка заполнения"),
                        U("Не заполнены <b>обязательные поля</b>, отмеченные звездочкой <FONT color=\"#FF0000\">*</FONT>."));
        return false;
    case SmsTemplates::SaveError::NameTaken:
        ShowInformation(ID == 0 ? U("Ошибка создания") : U("Ошибка сохранения"),
                        U("Шаблон с данным наименованием <b>уже существует</b> в системе."));
        return false;
    case SmsTemplates::SaveError::None:
        break;
    }
    ID = t.id;
    // The list is refreshed before the window closes, while this form's members are certainly
    // still there to read. Its LoadData selects by id, so the row chosen there stays chosen even
    // if a new name moves it.
    if (Owner)
        Owner->LoadData();
    CloseWindow();
    return true;
}

void TSMSTemplateForm::InsertPlaceholder(int page, const QString& text)
{
    QPlainTextEdit* edit = page == 0 ? CLT_MSG : WRK_MSG;
    // The text goes in at the cursor and replaces a selection if there is one. With "Заказ " typed
    // and the cursor at its end, a click on $ЗАКАЗ$ gives "Заказ $ЗАКАЗ$".
    edit->insertPlainText(text);
    // The click was outside the text, so the focus is put back and typing goes on right after the
    // placeholder.
    edit->setFocus();
}

}  // namespace kv
