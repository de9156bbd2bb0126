/*
 * Lists the mail templates, edits their text and sets when and to whom they are sent. The list
 * window opens the two card windows by template ID, and each card loads the template afresh
 * instead of taking it from the row. Both cards write the same stored template but different parts
 * of it: the editor saves the name, subject, body and blank, the sending card the event,
 * recipients and automatic sending. To keep these apart the editor starts its save from the stored
 * template, while the sending card goes through SaveSending. A template is also reloaded before it
 * is deleted.
 */
#include "messaging/windows/MailTemplateManagerUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/Messages.h"
#include "ui/CatalogueList.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/SearchGrid.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

// The placeholders by tab, in the order in which the editor shows them. The list is built at the
// first call and lives until the program ends, so the reference stays valid. Each name must be
// spelled exactly as in variableHints(), which is searched by it.
const QList<QPair<QString, QStringList>>& MailVariablePages()
{
    static const QList<QPair<QString, QStringList>> pages = {
        {QStringLiteral("Клиент"),
         {"$КЛИЕНТ$", "$КЛТ_КОНТАКТ$", "$ДОЛГ$", "$СУММЫ_КЛТ$", "$СРОК_ОПЛ_КЛТ$", "$СРОК_ОПЛ_ИСП$"}},
        {QStringLiteral("Исполнитель"),
         {"$ИСПОЛНИТЕЛЬ$", "$ИСП_КОНТАКТ$", "$ИСП_БАНК$", "$СУММЫ_ИСП$", "$АВТО_МАРКА$", "$АВТО_НОМЕР$",
          "$ВОДИТЕЛЬ_ФИО$", "$ВОДИТЕЛЬ_ТЕЛ$", "$ПАСПОРТ$", "$ВОДИТЕЛЬ_ИНН$", "$ВУ$", "$ПРИЦЕП_НОМЕР$"}},
        {QStringLiteral("Фирма"),
         {"$ФИРМА$", "$ФИРМА_АДРЕС$", "$ФИРМА_ИНН$", "$ФИРМА_КПП$", "$ФИРМА_ТЕЛ$", "$ФИРМА_ПОДПИСЬ$"}},
        {QStringLiteral("Данные"), {"$ЗАКАЗЫ$", "$ДАТА$", "$ПОДПИСЬ$", "$БАНК$", "$ЗАКАЗЫ_ИСП$"}},
        {QStringLiteral("Заказ"),
         {"$КЛТ_N$", "$ЗАГРУЗКА$", "$РАЗГРУЗКА$", "$ДАТА_НЧ$", "$ВРЕМЯ_НЧ$", "$ДАТА_ОК$", "$ВРЕМЯ_ОК$", "$СЧЕТ$"}},
    };
    return pages;
}

namespace {

// The explanation shown beside each placeholder. A name absent here would get a dash with nothing
// after it, since value() returns an empty string.
const QHash<QString, QString>& variableHints()
{
    static const QHash<QString, QString> h = {
        {"$КЛИЕНТ$", "полное наименование клиента"}, {"$КЛТ_КОНТАКТ$", "контактное лицо клиента"},
        {"$ДОЛГ$", "просроченный долг клиента"}, {"$СУММЫ_КЛТ$", "суммы клиента по заказам"},
        {"$СРОК_ОПЛ_КЛТ$", "срок оплаты клиента"}, {"$СРОК_ОПЛ_ИСП$", "срок оплаты исполнителю"},
        {"$ИСПОЛНИТЕЛЬ$", "полное наименование исполнителя"}, {"$ИСП_КОНТАКТ$", "контактное лицо исполнителя"},
        {"$ИСП_БАНК$", "банковские реквизиты исполнителя"}, {"$СУММЫ_ИСП$", "суммы исполнителя по заказам"},
        {"$АВТО_МАРКА$", "марка автомобиля"}, {"$АВТО_НОМЕР$", "номер автомобиля"},
        {"$ВОДИТЕЛЬ_ФИО$", "ФИО водителя"}, {"$ВОДИТЕЛЬ_ТЕЛ$", "телефон водителя"},
        {"$ПАСПОРТ$", "паспорт водителя"}, {"$ВОДИТЕЛЬ_ИНН$", "ИНН водителя"}, {"$ВУ$", "ВУ водителя"},
        {"$ПРИЦЕП_НОМЕР$", "номер прицепа"}, {"$ФИРМА$", "полное наименование фирмы"},
        {"$ФИРМА_АДРЕС$", "адрес фирмы"}, {"$ФИРМА_ИНН$", "ИНН фирмы"}, {"$ФИРМА_КПП$", "КПП фирмы"},
        {"$ФИРМА_ТЕЛ$", "телефон фирмы"}, {"$ФИРМА_ПОДПИСЬ$", "подпись руководителя"},
        {"$ЗАКАЗЫ$", "номера заказов клиента"}, {"$ДАТА$", "текущая дата"}, {"$ПОДПИСЬ$", "подпись пользователя"},
        {"$БАНК$", "банковские реквизиты фирмы"}, {"$ЗАКАЗЫ_ИСП$", "номера заказов фирмы"},
        {"$КЛТ_N$", "№ заказа клиента (в теме, в сообщении)"}, {"$ЗАГРУЗКА$", "пункт загрузки"},
        {"$РАЗГРУЗКА$", "пункт разгрузки"}, {"$ДАТА_НЧ$", "дата начала"}, {"$ВРЕМЯ_НЧ$", "время начала"},
        {"$ДАТА_ОК$", "дата окончания"}, {"$ВРЕМЯ_ОК$", "время окончания"},
        {"$СЧЕТ$", "номер и дата счета (в теме, в сообщении)"},
    };
    return h;
}

}  // namespace

// ---- the list ----

TMailTemplateManagerForm::TMailTemplateManagerForm(AppContext& ctx)
    : TCatalogueListForm(ctx, {QStringLiteral("SMS")}), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Шаблоны писем"));
    Body->List->setCaption(QStringLiteral("Шаблоны писем в системе:"));
    SendingBtn = Body->addButton(QStringLiteral("Настройка отправки"));
    SendingBtn->setObjectName(QStringLiteral("SendingBtn"));
    connect(SendingBtn, &QPushButton::clicked, this, ui::Guard([this] { SendingBtnClick(); }));
    // These must be the very names under which the editor and the sending card open their windows
    // below.
    DependentWindows = {QStringLiteral("MailTemplateForm"), QStringLiteral("SendingForm")};
    HelpPage = QStringLiteral("rassylka_pisem.html");
    ui::SetDesignedSize(this, {480, 420});
}

// Asks the host for a single list window. The rows are read before the grid gets the focus.
TMailTemplateManagerForm* TMailTemplateManagerForm::Open(TChildWindowHost& host, QAction* command)
{
    return OpenChildWindow<TMailTemplateManagerForm>(
        host, {.name = QStringLiteral("MailTemplateManagerForm"), .single = true, .command = command},
        {.load = [](TMailTemplateManagerForm& w) {
            w.LoadData();
            w.Body->List->Grid->setFocus();
        }});
}

// Turns the stored templates into list rows, in the order the store gives them.
QList<catalogue::Row> TMailTemplateManagerForm::ReadRows()
{
    QList<catalogue::Row> rows;
    for (const MailTemplate& t : m_store.List()) {
        catalogue::Row r;
        r.id = t.ID;
        r.text = t.Name;
        // Bold marks the debt template, which DeleteBtnClick also treats apart.
        r.bold = t.IsDebt();
        // Recipients get icons only when an event is set. With an event and the client and user
        // ticked, the row shows "people" and "user"; without an event the same ticks show nothing.
        if (!t.SendEvent.isEmpty()) {
            if (t.ClientNotify)
                r.icons << QStringLiteral("people");
            if (t.WorkerNotify)
                r.icons << QStringLiteral("worker");
            if (t.UserNotify)
                r.icons << QStringLiteral("user");
        }
        rows << r;
    }
    return rows;
}

void TMailTemplateManagerForm::NewBtnClick()
{
    // ID 0 stands for a template not stored yet.
    TMailTemplateForm::Open(*host(), 0);
}

void TMailTemplateManagerForm::EditBtnClick(int id)
{
    TMailTemplateForm::Open(*host(), id);
}

// Reads the template again, as it may have changed or gone since the list was filled. One that is
// gone ends the call without a message.
void TMailTemplateManagerForm::DeleteBtnClick(int id)
{
    const auto t = m_store.Load(id);
    if (!t)
        return;
    // The debt template goes to the store without the question being asked, and the store's answer
    // is passed to Refused.
    if (t->IsDebt()) {
        Refused(m_store.Delete(id));
        return;
    }
    if (!AskQuestion(QStringLiteral("Подтверждение удаления"),
                     QStringLiteral("Вы действительно хотите <b>удалить шаблон письма?</b>")))
        return;
    Refused(m_store.Delete(id));
}

void TMailTemplateManagerForm::SendingBtnClick()
{
    const int id = Body->currentId();
    // With no row chosen there is no ID above 0, and the click does nothing.
    if (id > 0)
        TSendingForm::Open(*host(), id);
}

// ---- the editor ----

TMailTemplateForm::TMailTemplateForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    TemplateName = new QLineEdit(this);
    TemplateName->setObjectName(QStringLiteral("TemplateName"));
    // The limit is tied to the column named here, and the subject below to ServiceAddress of the
    // same table. A change of either column matters to these fields too.
    ui::LimitToColumn(TemplateName, QStringLiteral("SMS"), QStringLiteral("ServiceLogin"));
    auto* nameLabel = new QLabel(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), this);
    form->addRow(nameLabel, TemplateName);
    Subject = new QLineEdit(this);
    Subject->setObjectName(QStringLiteral("Subject"));
    ui::LimitToColumn(Subject, QStringLiteral("SMS"), QStringLiteral("ServiceAddress"));
    form->addRow(QStringLiteral("Тема:"), Subject);
    root->addLayout(form);
    root->addWidget(new QLabel(QStringLiteral("Шаблон письма:"), this));
    Body = new QPlainTextEdit(this);
    Body->setObjectName(QStringLiteral("Body"));
    ui::RefuseIllFormedText(Body);
    root->addWidget(Body, 1);
    auto* blank = new QHBoxLayout;
    blank->addWidget(new QLabel(QStringLiteral("Оформить на бланке:"), this));
    BlankName = new QLineEdit(this);
    BlankName->setObjectName(QStringLiteral("BlankName"));
    // A blank's file name (kept in a memo).
    ui::LimitToFormat(BlankName, 255);
    blank->addWidget(BlankName, 1);
    blank->addWidget(new QLabel(QStringLiteral(".doc"), this));
    root->addLayout(blank);
    root->addWidget(new QLabel(QStringLiteral("Переменные:"), this));
    Variables = new QTabWidget(this);
    Variables->setObjectName(QStringLiteral("Variables"));
    // One tab per page and one link with its hint per placeholder, so a new entry in
    // MailVariablePages() appears here without further code.
    for (const auto& [page, variables] : MailVariablePages()) {
        auto* w = new QWidget(Variables);
        auto* grid = new QGridLayout(w);
        int row = 0;
        for (const QString& v : variables) {
            auto* link = new ui::TLinkLabel(v, w);
            link->setObjectName(QStringLiteral("Var") + v);
            // Two placeholders to a row, each taking two columns. The fourth one has row = 3, so
            // its link lands in grid row 1, column 2, and its hint in column 3.
            grid->addWidget(link, row / 2, (row % 2) * 2);
            grid->addWidget(new QLabel(QStringLiteral("— ") + variableHints().value(v), w), row / 2, (row % 2) * 2 + 1);
            // The last field focused decides, not the present focus, since the focus may have
            // moved to the tabs before the click.
            connect(link, &ui::TLinkLabel::clicked, this, ui::Guard([this, v] {
                InsertVariable(v, m_lastFocus == Subject);
            }));
            ++row;
        }
        // The empty row after the last one takes the spare height, so short pages keep their links
        // at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        Variables->addTab(w, page);
    }
    root->addWidget(Variables);
    root->addLayout(ButtonRow());
    // Remembers which of the two text fields had the focus last; other widgets leave the memory as
    // it is. The signal covers the whole application, but the comparison with this form's own
    // fields shuts out other windows. Passing this as the context ends the connection with the
    // form.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == Subject || now == Body)
            m_lastFocus = now;
    });
    ui::SetDesignedSize(this, {620, 560});
}

// Opens the editor for a stored template, or an empty one for ID 0. Returns null, with no window
// opened, when the template is no longer there.
TMailTemplateForm* TMailTemplateForm::Open(TChildWindowHost& host, int id)
{
    MailTemplate t;
    if (id != 0) {
        const auto stored = MailTemplateStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
        t = *stored;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование шаблона письма") : QStringLiteral("Новый шаблон письма");
    // The window button carries the template's name so that several editors can be told apart; the
    // title stays without it. The prepare step captures t and caption by reference, so it has to
    // run before Open returns.
    return OpenChildWindow<TMailTemplateForm>(
        host, {.name = QStringLiteral("MailTemplateForm"), .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + t.Name : caption},
        {.prepare =
             [&](TMailTemplateForm& w) {
                 w.setWindowTitle(caption);
                 w.LoadCard(t);
             },
         .load = [](TMailTemplateForm& w) { w.TemplateName->setFocus(); }});
}

// Puts a template into the fields. The mode is 1 for a stored template and 0 for a new one, judged
// by its ID.
void TMailTemplateForm::LoadCard(const MailTemplate& t)
{
    ID = t.ID;
    SetMode(t.ID != 0 ? 1 : 0);
    TemplateName->setText(t.Name);
    Subject->setText(t.Subject);
    Body->setPlainText(t.Body);
    BlankName->setText(t.Blank);
}

// Only the client's order number and the invoice can go into the subject. With the subject
// focused, "$СЧЕТ$" lands there but "$ДАТА$" goes into the body. In both cases the text goes in at
// the cursor and the focus follows it, so typing can go on.
void TMailTemplateForm::InsertVariable(const QString& variable, bool subjectFocused)
{
    if (subjectFocused && (variable == u"$КЛТ_N$" || variable == u"$СЧЕТ$")) {
        Subject->insert(variable);
        Subject->setFocus();
        return;
    }
    Body->insertPlainText(variable);
    Body->setFocus();
}

// Saves the card and returns the store's refusal, if there is one.
Refusal TMailTemplateForm::Store()
{
    MailTemplateStore store(ctx());
    MailTemplate t;
    if (ID != 0) {
        // Starts from the stored template so that the event, recipients and automatic sending,
        // which this card does not show, go back unchanged. Reading them at saving time also picks
        // up what the sending card wrote while this one was open.
        const auto stored = store.Load(ID);
        if (stored)
            t = *stored;
    }
    t.ID = ID;
    t.Name = TemplateName->text();
    t.Subject = Subject->text();
    t.Body = Body->toPlainText();
    t.Blank = BlankName->text();
    const Refusal r = store.Save(t);
    // Taken over only when nothing was refused. A template that was new then has its ID here, and
    // the next save works on the same one.
    if (!r)
        ID = t.ID;
    return r;
}

// ---- the sending settings ----

TSendingForm::TSendingForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    setWindowTitle(QStringLiteral("Настройка отправки писем"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Event = new QComboBox(this);
    Event->setObjectName(QStringLiteral("Event"));
    form->addRow(QStringLiteral("Событие:"), Event);
    auto* who = new QVBoxLayout;
    UserNotify = new QCheckBox(QStringLiteral("Менеджер заказа"), this);
    UserNotify->setObjectName(QStringLiteral("UserNotify"));
    ClientNotify = new QCheckBox(QStringLiteral("Клиент"), this);
    ClientNotify->setObjectName(QStringLiteral("ClientNotify"));
    WorkerNotify = new QCheckBox(QStringLiteral("Исполнитель"), this);
    WorkerNotify->setObjectName(QStringLiteral("WorkerNotify"));
    // The order on screen is set here and differs from the order of creation above.
    who->addWidget(ClientNotify);
    who->addWidget(WorkerNotify);
    who->addWidget(UserNotify);
    form->addRow(QStringLiteral("Получатели:"), who);
    AutoSend = new QCheckBox(QStringLiteral("Автоматическая отправка без подтверждения"), this);
    AutoSend->setObjectName(QStringLiteral("AutoSend"));
    form->addRow(QStringLiteral("Опции:"), AutoSend);
    root->addLayout(form);
    root->addStretch(1);
    root->addLayout(ButtonRow());
    // activated comes only from a choice by the user, so LoadCard's setCurrentIndex does not move
    // the focus.
    connect(Event, &QComboBox::activated, this, ui::Guard([this] { CancelBtn->setFocus(); }));
    ui::SetDesignedSize(this, {480, 260});
}

// Opens the sending card of a stored template; returns null without a window when it is gone.
TSendingForm* TSendingForm::Open(TChildWindowHost& host, int id)
{
    const auto t = MailTemplateStore(host.app()).Load(id);
    if (!t)
        return nullptr;
    return OpenChildWindow<TSendingForm>(
        host,
        {.name = QStringLiteral("SendingForm"), .buttonCaption = QStringLiteral("Настройка отправки писем: ") + t->Name},
        {.prepare =
             [&](TSendingForm& w) {
                 // The events must be listed first, because LoadCard looks for the stored one
                 // among the items.
                 w.LoadData();
                 w.LoadCard(*t);
             },
         .load = [](TSendingForm& w) { w.OKBtn->setFocus(); }});
}

// Shows the caption of each event and keeps its code as the item's data, which is what gets
// stored. Clearing first keeps a second call from doubling the items.
void TSendingForm::LoadData()
{
    Event->clear();
    for (const auto& [caption, code] : MailEvents(ctx()))
        Event->addItem(caption, code);
}

// Keeps the ID, name and stored event in members, as the card has no fields from which Store could
// read the first two.
void TSendingForm::LoadCard(const MailTemplate& t)
{
    ID = t.ID;
    CurName = t.Name;
    SetMode(1);
    // Held apart from the combo box so that an event it cannot show is not lost on saving.
    m_storedEvent = t.SendEvent;
    Event->setCurrentIndex(Event->findData(t.SendEvent));  // -1: the status is no longer listed
    UserNotify->setChecked(t.UserNotify);
    ClientNotify->setChecked(t.ClientNotify);
    WorkerNotify->setChecked(t.WorkerNotify);
    AutoSend->setChecked(t.AutoSend);
}

// Builds a template with just the ID, name and sending settings. Its subject, body and blank are
// left unset, so it must go to SaveSending and not to Save, which the editor calls with a full
// template.
Refusal TSendingForm::Store()
{
    MailTemplate t;
    t.ID = ID;
    t.Name = CurName;
    // Without a chosen event the stored one stays.
    t.SendEvent = Event->currentIndex() < 0 ? m_storedEvent : Event->currentData().toString();
    t.UserNotify = UserNotify->isChecked();
    t.ClientNotify = ClientNotify->isChecked();
    t.WorkerNotify = WorkerNotify->isChecked();
    t.AutoSend = AutoSend->isChecked();
    return MailTemplateStore(ctx()).SaveSending(t);
}

}  // namespace kv
