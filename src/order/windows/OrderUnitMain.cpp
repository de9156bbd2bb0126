// The order page as the user fills it in: the checks of a chosen client,
// performer and driver, the quick search boxes, the suggestions under the
// addresses and the cargo, the contact panel of the shipper and consignee,
// and the information grid with "Заполнить все".
#include "order/OrderFieldLinks.h"
#include "ui/WindowSize.h"
#include "order/OrderLists.h"
#include "order/OrderMainPage.h"
#include "order/OrderValidation.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderUnit.h"

#include "firms/windows/DogovorUnit.h"
#include "clients/windows/ClientEditUnit.h"
#include "clients/windows/InfoBaseUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Watches the address fields (the contact panel opens on entering them) and
// the fields where Ctrl+Backspace empties the field.
class MainPageKeys : public QObject {
public:
    // The form is the parent, so the filter is destroyed together with the form and m_form does
    // not outlive its target.
    MainPageKeys(TOrderForm* form) : QObject(form), m_form(form) {}

    // Returning true consumes the event, so the field itself never handles it; returning false
    // lets the field go on as usual. The same filter serves the addresses, the cargo fields, the
    // contact panel and both search boxes, so each branch tests which field it has.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Side 1 is loading (the shipper) and side 2 is unloading (the consignee). The event
            // is not consumed, so the field still takes the focus normally.
            if (watched == m_form->Load)
                m_form->ShowContactPanel(1);
            else if (watched == m_form->Unload)
                m_form->ShowContactPanel(2);
        } else if (event->type() == QEvent::MouseButtonPress) {
            // An empty packing or loading type field offers its kinds.
            auto* edit = qobject_cast<QLineEdit*>(watched);
            // Once the field holds text, a click goes through and places the cursor. A disabled or
            // read-only field is left alone too, because the menu would write into it.
            if (edit && edit->text().isEmpty() && edit->isEnabled() && !edit->isReadOnly() &&
                (edit == m_form->GruzComplect || edit == m_form->GruzLoad || edit == m_form->GruzUnload)) {
                m_form->PopupCargoMenu(edit, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            auto* edit = qobject_cast<QLineEdit*>(watched);
            // A line edit by itself deletes one word on Ctrl+Backspace; here the whole text goes.
            if (edit && k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                if (!edit->isReadOnly() && edit->isEnabled()) {
                    edit->clear();
                    // clear() emits textChanged but not textEdited, and the handlers on this page
                    // listen to textEdited. Without this signal a contact field, for example,
                    // would look empty while its Info row kept the old value.
                    Q_EMIT edit->textEdited(QString());
                }
                // The key is consumed for a read-only field as well, so the line edit's own
                // handling does not follow.
                return true;
            }
            // A typed semicolon is dropped in the watched fields except the cargo name. The
            // contact panel's fields also have a validator, which refuses it in pasted text, where
            // no such key press arrives.
            if (edit && k->text() == QStringLiteral(";") && edit != m_form->Gruz)
                return true;
            // F3, Down and PageDown step to the next match for the text already typed, while
            // typing itself goes through textEdited to the search from scratch.
            if ((edit == m_form->ClientSearch || edit == m_form->WorkerSearch) && k->modifiers() == Qt::NoModifier &&
                (k->key() == Qt::Key_F3 || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageDown)) {
                if (edit == m_form->ClientSearch)
                    m_form->NextSearchClick();
                else
                    m_form->NextWorkerSearchClick();
                return true;
            }
        }
        return false;
    }

private:
    TOrderForm* m_form;
};

// The suggestions under a field: earlier addresses or cargo names.
void suggest(TOrderForm* form, AppContext& ctx, QLineEdit* edit, int list)
{
    // The model and the completer are children of the field and go away with it, so the lambdas
    // below may keep plain pointers to them.
    auto* model = new QStringListModel(edit);
    auto* completer = new QCompleter(model, edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The typed text may stand anywhere in a suggestion, not just at its start, so a street name
    // finds an address that begins with the city.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(3);
    edit->setCompleter(completer);
    // textEdited comes from typing and not from setText, so loading an order into the form does
    // not look up suggestions. The context is captured by reference and must outlive the form.
    QObject::connect(edit, &QLineEdit::textEdited, form, ui::Guard([&ctx, model, list](const QString& text) {
        model->setStringList(OrderSuggestions(ctx, text, list));
    }));
    // A suggestion taken is what the user typed.
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), edit,
                     ui::Guard([edit](const QString& text) {
                         // setText does not emit textEdited, so the signal is sent by hand;
                         // otherwise the handlers that follow the user's input would miss a
                         // suggestion picked from the list.
                         edit->setText(text);
                         Q_EMIT edit->textEdited(text);
                     }));
}

QLineEdit* panelEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

// Creates the panel hidden and returns it; the caller puts it on the page. One set of fields
// serves both sides: ShowContactPanel sets the caption, the values and the side.
QGroupBox* TOrderForm::buildContactPanel(QWidget* page)
{
    ContactPanel = new QGroupBox(page);
    ContactPanel->setObjectName(QStringLiteral("ContactPanel"));
    auto* g = new QGridLayout(ContactPanel);
    GOGPLabel = new QLabel(QStringLiteral("Грузоотправитель:"), ContactPanel);
    GOGPLabel->setObjectName(QStringLiteral("GOGPLabel"));
    GOGP = panelEdit("GOGP", ContactPanel);
    GOGPData = panelEdit("GOGPData", ContactPanel);
    ContactFace = panelEdit("ContactFace", ContactPanel);
    ContactPhone = panelEdit("ContactPhone", ContactPanel);
    HideContactBtn = new ui::TLinkLabel(QStringLiteral("Скрыть"), ContactPanel);
    HideContactBtn->setObjectName(QStringLiteral("HideContactBtn"));
    int r = 0;
    g->addWidget(GOGPLabel, r, 0);
    g->addWidget(GOGP, r, 1);
    g->addWidget(HideContactBtn, r++, 2);
    FindContactBtn = new ui::TLinkLabel(QStringLiteral("Найти"), ContactPanel);
    FindContactBtn->setObjectName(QStringLiteral("FindContactBtn"));
    g->addWidget(FindContactBtn, r, 2);
    const QList<QPair<const char*, QLineEdit*>> rows = {
        {"Реквизиты:", GOGPData}, {"Контактное лицо:", ContactFace}, {"Телефон:", ContactPhone}};
    for (const auto& [text, edit] : rows) {
        auto* l = new QLabel(QString::fromUtf8(text), ContactPanel);
        // The buddy is more than a keyboard aid here: showInfoGrid finds the captions of the
        // contact person and the phone by it when those two fields must be hidden.
        l->setBuddy(edit);
        g->addWidget(l, r, 0);
        g->addWidget(edit, r++, 1, 1, 2);
    }
    g->setColumnStretch(1, 1);
    // The caption of either side fits; the panel keeps its room while hidden:
    // nothing moves when it opens on entering an address.
    int widest = 0;
    // Both captions are measured because the label switches between them. The loop ends on the
    // shipper's caption, which is the one the label was created with.
    for (const QString& caption : {QStringLiteral("Грузополучатель:"), QStringLiteral("Грузоотправитель:")}) {
        GOGPLabel->setText(caption);
        widest = std::max(widest, GOGPLabel->sizeHint().width());
    }
    GOGPLabel->setMinimumWidth(widest);
    ui::KeepRoomWhenHidden(ContactPanel);
    ContactPanel->hide();
    return ContactPanel;
}

// Connects the page's widgets, which must exist by now. Many handlers here first test m_filling
// and m_model: a nonzero m_filling means the form is writing its own widgets, so the signal is not
// the user's, and without a model there is no record to write to.
void TOrderForm::buildMainPage()
{
    // The number is the side passed to ContractAnchorClick: 1 for the client, 2 for the performer.
    connect(CltContract, &QLabel::linkActivated, this, ui::Guard([this] { ContractAnchorClick(1); }));
    connect(WrkContract, &QLabel::linkActivated, this, ui::Guard([this] { ContractAnchorClick(2); }));
    auto* keys = new MainPageKeys(this);
    for (QLineEdit* e : {Load, Unload, GOGP, GOGPData, ContactFace, ContactPhone, Gruz, GruzCnt, ClientSearch, WorkerSearch})
        e->installEventFilter(keys);
    for (QLineEdit* e : {GruzComplect, GruzLoad, GruzUnload})
        e->installEventFilter(keys);
    // Both menus start empty, because PopupCargoMenu fills them at each opening. LoadTypeMenu is
    // shared by the loading and the unloading field.
    ComplectMenu = new QMenu(this);
    ComplectMenu->setObjectName(QStringLiteral("ComplectMenu"));
    LoadTypeMenu = new QMenu(this);
    LoadTypeMenu->setObjectName(QStringLiteral("LoadTypeMenu"));
    // The loading type's and the packing's own context menus offer the kinds
    // whether the field is empty or not.
    for (QLineEdit* e : {GruzLoad, GruzComplect}) {
        // The custom policy replaces the line edit's standard menu. The handler must test for a
        // disabled or read-only field itself, since the menu's items write into the field.
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QLineEdit::customContextMenuRequested, this, ui::Guard([this, e](const QPoint& p) {
            if (e->isEnabled() && !e->isReadOnly())
                PopupCargoMenu(e, e->mapToGlobal(p));
        }));
    }
    // Digits only; the star lets the field be emptied again.
    GruzCnt->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), GruzCnt));
    suggest(this, ctx(), Load, AutoCompleteLists::LoadAddress);
    suggest(this, ctx(), Unload, AutoCompleteLists::UnloadAddress);
    suggest(this, ctx(), Gruz, AutoCompleteLists::Cargo);

    // The position in this list is the index given to contactEdited, and it must match the order
    // of the codes from ContactPanelCodes. The same four fields stand in the same order in
    // contactEdited, ShowContactPanel and the grid's itemChanged handler; change them together.
    const QList<QLineEdit*> panel = {GOGP, GOGPData, ContactFace, ContactPhone};
    for (int i = 0; i < panel.size(); ++i) {
        // The pattern must cover the whole text, so a paste containing a semicolon is refused as
        // well. An empty field is accepted.
        panel[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), panel[i]));
        ui::RefuseIllFormedText(panel[i]);
        connect(panel[i], &QLineEdit::textEdited, this, ui::Guard([this, i] {
            if (m_filling == 0 && m_model)
                contactEdited(i);
        }));
    }
    connect(HideContactBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { HideContactPanel(); }));
    connect(FindContactBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        // The earlier values of the side's name.
        const QString code = ContactPanelCodes(GOGP->property("Tag").toInt() == 1 ? 1 : 2).first();
        // The first code of a side belongs to its name field. OpenInfoBase takes a row of Info, so
        // the code is turned into its row number here.
        for (int i = 0; i < m_model->record.Info.size(); ++i)
            if (m_model->record.Info[i].code == code)
                OpenInfoBase(i);
    }));

    // The phones of the chosen contact persons, unless the user may not see contacts.
    connect(ClientFaceCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling > 0 || !m_model)
            return;
        // Id 0 stands for no client. In that case, or when contacts are hidden, the tooltip is
        // emptied and the database is not asked, so the phone of an earlier person does not
        // remain.
        const int client = m_model->client ? m_model->client->id : 0;
        ClientFaceCombo->setToolTip(ctx().session().HideContacts || client == 0
                                        ? QString()
                                        : OrderContactPhone(ctx().db(), client, ClientFaceCombo->currentText()));
    });
    connect(AgentCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling > 0 || !m_model)
            return;
        // The same for the performer's contact person: without a performer, or with contacts
        // hidden, the tooltip is emptied.
        const int performer = m_model->performer ? m_model->performer->id : 0;
        AgentCombo->setToolTip(ctx().session().HideContacts || performer == 0
                                   ? QString()
                                   : OrderAgentPhone(ctx().db(), performer, AgentCombo->currentText()));
    });

    // "Еще" of the client: a new client, the client's card.
    OpenClientMenu = new ui::TLinkLabel(QStringLiteral("Еще"), ClientSearch->parentWidget());
    OpenClientMenu->setObjectName(QStringLiteral("OpenClientMenu"));
    ClientMenu = new QMenu(this);
    ClientMenu->setObjectName(QStringLiteral("ClientMenu"));
    NewClientItem = ClientMenu->addAction(QStringLiteral("Создать"), this, ui::Guard([this] { NewClient(); }));
    ClientCardItem = ClientMenu->addAction(QStringLiteral("Карточка клиента"), this, ui::Guard([this] { ClientCard(); }));
    ClientDocItem = ClientMenu->addAction(QStringLiteral("Документы"), this, ui::Guard([this] { ClientDocBtnClick(); }));
    ClientDocItem->setObjectName(QStringLiteral("ClientDocBtn"));
    ClientDocItem->setProperty(ordermenu::kNeed, int(ordermenu::Chosen));
    ClientDocItem->setProperty(ordermenu::kField, QVariant::fromValue(static_cast<QObject*>(ClientName)));
    // The search box has to share its cell with the new link, but its grid is not known here. The
    // page's grids are tried in turn; indexOf gives -1 for those that do not hold the box.
    for (QGridLayout* g : OrderPage->findChildren<QGridLayout*>()) {
        const int at = g->indexOf(ClientSearch);
        if (at < 0)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        // The cell and its spans are read before the box is removed, because its index in the grid
        // is gone afterwards. The new row then takes exactly the same place.
        g->getItemPosition(at, &row, &column, &rows, &columns);
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        g->removeWidget(ClientSearch);
        box->addWidget(ClientSearch);
        box->addWidget(OpenClientMenu);
        g->addLayout(box, row, column, rows, columns);
        break;
    }
    connect(OpenClientMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        PopupFieldMenu(ClientMenu, OpenClientMenu->mapToGlobal(QPoint(0, OpenClientMenu->height())));
    }));
    ClientName->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ClientName, &QWidget::customContextMenuRequested, this,
            ui::Guard([this](const QPoint& p) { PopupFieldMenu(ClientMenu, ClientName->mapToGlobal(p)); }));
    buildFieldMenus();
    buildPickMenus();
    buildDraftMenus();
    buildCommandMenus();

    // "Все типы": the performer's vehicles of every type, or of the order's again.
    connect(ALLTC, &QCheckBox::toggled, this, [this] {
        // With a performer chosen, WorkerNameChange is run again so that the vehicle list follows
        // the new state of the box. Without one there is nothing to reload.
        if (m_filling == 0 && m_model && !m_model->record.WorkerName.isEmpty())
            WorkerNameChange();
    });

    // The quick searches.
    ClientSearch->setPlaceholderText(QStringLiteral("Найти"));
    WorkerSearch->setPlaceholderText(QStringLiteral("Найти"));
    connect(ClientSearch, &QLineEdit::textEdited, this, ui::Guard([this](const QString& t) {
        if (m_filling == 0 && m_model)
            ClientSearchChange(t);
    }));
    connect(WorkerSearch, &QLineEdit::textEdited, this, ui::Guard([this](const QString& t) {
        if (m_filling == 0 && m_model)
            WorkerSearchChange(t);
    }));
    buildSearchPictures();
    buildChoiceFocus();
    // editingFinished comes on Enter as well as on leaving the box. An empty client name means
    // nothing was chosen, so there is no debt to check.
    connect(ClientSearch, &QLineEdit::editingFinished, this, [this] {
        if (m_filling > 0 || !m_model || m_model->record.ClientName.isEmpty())
            return;
        // The debt check the choice skipped while the box had the focus.
        if (!CheckClientDebt(ctx(), m_model->record, m_model->options, ctx().messages())) {
            // The guard must be in place before the index changes, so that handlers testing
            // m_filling do not take the reset for a choice by the user.
            OrderFilling f(m_filling);
            ClientName->setCurrentIndex(-1);
            clearClient();
        }
    });
    // The performer's counterpart: performerChoiceAllowed puts off its debt check while
    // WorkerSearch has the focus, and it is made up for here. A refusal clears the whole performer
    // block.
    connect(WorkerSearch, &QLineEdit::editingFinished, this, [this] {
        if (m_filling > 0 || !m_model || m_model->record.WorkerName.isEmpty())
            return;
        if (!CheckWorkerDebt(ctx(), m_model->record, m_model->options, ctx().messages())) {
            OrderFilling f(m_filling);
            WorkerName->setCurrentIndex(-1);
            clearPerformerBlock();
        }
    });

    // The information grid: the values are typed in its second column.
    FillInfoBtn = new QPushButton(QStringLiteral("Заполнить все"), InfoPage);
    FillInfoBtn->setObjectName(QStringLiteral("FillInfoBtn"));
    FillInfoBtn->setToolTip(QStringLiteral("Автоматическое заполнение данными из предыдущего заказа клиента"));
    // InfoFindBtn is created only when the page has a vertical layout, which is why it is tested
    // for null here and in showInfoGrid. FillInfoBtn exists in either case.
    if (auto* v = qobject_cast<QVBoxLayout*>(InfoPage->layout())) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        InfoFindBtn = new ui::TLinkLabel(QStringLiteral("Найти"), InfoPage);
        InfoFindBtn->setObjectName(QStringLiteral("InfoFindBtn"));
        InfoFindBtn->setToolTip(QStringLiteral("Значения этой позиции из прошлых заказов"));
        row->addWidget(InfoFindBtn);
        row->addWidget(FillInfoBtn);
        v->insertLayout(0, row);
    }
    if (InfoFindBtn)
        connect(InfoFindBtn, &ui::TLinkLabel::clicked, this, [this] {
            if (m_filling == 0 && m_model)
                ui::RunGuarded([this] { OpenInfoBase(InfoGrid->currentRow()); });
        });
    connect(FillInfoBtn, &QPushButton::clicked, this, ui::Guard([this] {
        if (m_filling == 0 && m_model)
            FillInfoBtnClick();
    }));
    // Typing over a selected cell starts editing as well. The first column stays out of it because
    // showInfoGrid takes the editable flag from the names.
    InfoGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    InfoGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A double click on the name opens the earlier values of that position; on the value column it
    // starts editing instead.
    connect(InfoGrid, &QTableWidget::cellDoubleClicked, this, ui::Guard([this](int row, int column) {
        if (column == 0 && m_filling == 0 && m_model)
            OpenInfoBase(row);
    }));
    // itemChanged also fires when code sets an item, as showInfoGrid and SetInfoValue do. Those
    // run under OrderFilling, so what passes this test is an edit by the user.
    connect(InfoGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling > 0 || !m_model || item->column() != 1)
            return;
        QList<OrderInfoRow>& rows = m_model->record.Info;
        // Grid row n shows Info[n]; the link between them is the position alone. A row beyond the
        // list has nothing to store its value in.
        if (item->row() >= rows.size())
            return;
        OrderInfoRow& row = rows[item->row()];
        row.value = item->text();
        // The panel shows the value of its side's code.
        if (ContactPanel->isVisible()) {
            // The index of the code is also the index of the field: a code at position 1 belongs
            // to GOGPData. A code of the other side gives -1, and the panel stays as it is.
            const int i = ContactPanelCodes(GOGP->property("Tag").toInt()).indexOf(row.code);
            if (i >= 0) {
                OrderFilling f(m_filling);
                QList<QLineEdit*>{GOGP, GOGPData, ContactFace, ContactPhone}[i]->setText(row.value);
            }
        }
    });
}

// Refills the menu for the given field and opens it at a global position. The callers have already
// checked that the field can be edited.
void TOrderForm::PopupCargoMenu(QLineEdit* field, const QPoint& at)
{
    QMenu* menu = field == GruzComplect ? ComplectMenu : LoadTypeMenu;
    const QStringList kinds = field == GruzComplect
                                  ? QStringList{QStringLiteral("коробки"), QStringLiteral("палеты"), QStringLiteral("ящики")}
                                  : QStringList{QStringLiteral("верхняя"), QStringLiteral("боковая"), QStringLiteral("задняя")};
    // Clearing also deletes the menu's own actions with their connections. This matters for
    // LoadTypeMenu: a kind left from the loading field would otherwise still write there when the
    // menu opens for unloading.
    menu->clear();
    // "Выбор типа": the whole list of kinds.
    const int routeType = field == GruzComplect ? 7 : field == GruzUnload ? 6 : 5;
    menu->addAction(QStringLiteral("Выбор типа"), this, ui::Guard([this, routeType] { OpenRouteBase(routeType); }));
    menu->addSeparator();
    for (const QString& kind : kinds) {
        QAction* a = menu->addAction(kind);
        // A picked kind is passed on as typed text: setText alone would change the field without
        // textEdited, and the handlers waiting for it would not run.
        connect(a, &QAction::triggered, field, ui::Guard([field, kind] {
            field->setText(kind);
            Q_EMIT field->textEdited(kind);
        }));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Отмена"));
    // popup() returns at once, so the menu has to be a member that lives on after this method.
    menu->popup(at);
}

// Rebuilds the grid from the record and then sets what the user may edit or see, here and in the
// contact panel. It needs a model. The rows follow the order of Info, which the other methods rely
// on when they use a row number as an index.
void TOrderForm::showInfoGrid()
{
    // Without the guard, each item set below would come back through itemChanged and be taken for
    // the user's edit.
    OrderFilling f(m_filling);
    const OrderRecord& r = m_model->record;
    InfoGrid->setRowCount(0);
    // Both conditions are needed: the field rules must allow the grid, and the window must not be
    // opened for viewing only.
    const bool editable = m_model->rules.editable(QStringLiteral("InfoGrid")) && !m_model->viewOnly();
    for (const OrderInfoRow& row : r.Info) {
        const int n = InfoGrid->rowCount();
        InfoGrid->insertRow(n);
        auto* name = new QTableWidgetItem(row.positionName);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        InfoGrid->setItem(n, 0, name);
        auto* value = new QTableWidgetItem(row.value);
        if (!editable)
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        InfoGrid->setItem(n, 1, value);
    }
    // The grid stays enabled even when nothing may be changed, so its contents can still be
    // scrolled and selected. Editing is barred by the item flags above.
    InfoGrid->setEnabled(true);
    FillInfoBtn->setEnabled(editable);
    if (InfoFindBtn)
        InfoFindBtn->setEnabled(editable);
    // The contact panel goes with the grid: without the information page there is none.
    const bool panel = m_model->rules.visible(QStringLiteral("InfoPage")) && editable;
    for (QLineEdit* e : {GOGP, GOGPData, ContactFace, ContactPhone})
        e->setReadOnly(!panel);
    if (!panel)
        ContactPanel->hide();
    // A user who may not see contacts sees no contact person and phone here.
    const bool hidden = ctx().session().HideContacts;
    for (QLineEdit* e : {ContactFace, ContactPhone})
        e->setVisible(!hidden);
    // The captions are recognised by their buddy. GOGPLabel has none, so the caption of the side
    // is not touched.
    for (QLabel* l : ContactPanel->findChildren<QLabel*>())
        if (l->buddy() == ContactFace || l->buddy() == ContactPhone)
            l->setVisible(!hidden);
}

// ---- Contact panel -------------------------------------------------------------------------------

void TOrderForm::ShowContactPanel(int side)
{
    // Side 1 is the shipper, 2 the consignee. A preorder does not use this panel, and without the
    // information page there are no rows to show in it.
    if (!m_model || m_model->preorder() || !m_model->rules.visible(QStringLiteral("InfoPage")))
        return;
    // The panel is a second view of Info rows. If the record has no row with a code of this side,
    // the panel does not open.
    bool any = false;
    for (const OrderInfoRow& row : m_model->record.Info)
        any = any || ContactPanelCodes(side).contains(row.code);
    if (!any)
        return;
    OrderFilling f(m_filling);
    // The side is kept as a property of GOGP. contactEdited, the find link and the grid's
    // itemChanged handler read it to know whose codes the four fields stand for.
    GOGP->setProperty("Tag", side);
    GOGPLabel->setText(side == 1 ? QStringLiteral("Грузоотправитель:") : QStringLiteral("Грузополучатель:"));
    const QStringList codes = ContactPanelCodes(side);
    const QList<QLineEdit*> fields = {GOGP, GOGPData, ContactFace, ContactPhone};
    // The codes pair with the fields by position, so ContactPanelCodes must not return more than
    // the four fields listed above.
    for (int i = 0; i < codes.size(); ++i)
        fields[i]->setText(InfoValue(m_model->record.Info, codes[i]));
    ContactPanel->show();
}

void TOrderForm::HideContactPanel()
{
    ContactPanel->hide();
}

// Takes a user's edit of a panel field to the record: the index picks the code of the current
// side, and SetInfoValue stores the text and updates the grid cell. The index is the one bound to
// the field in buildMainPage.
void TOrderForm::contactEdited(int index)
{
    const QList<QLineEdit*> fields = {GOGP, GOGPData, ContactFace, ContactPhone};
    const QStringList codes = ContactPanelCodes(GOGP->property("Tag").toInt() == 1 ? 1 : 2);
    SetInfoValue(codes[index], fields[index]->text());
}

void TOrderForm::SetInfoValue(const QString& code, const QString& value)
{
    QList<OrderInfoRow>& rows = m_model->record.Info;
    // The kv:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function.
    kv::SetInfoValue(rows, code, value);
    // Setting the cell raises itemChanged. Unguarded, that handler would put the text back into
    // the panel field being typed in and throw its cursor to the end.
    OrderFilling f(m_filling);
    // Both sizes are checked because the grid may hold fewer rows than the record, for instance
    // before showInfoGrid has filled it.
    for (int i = 0; i < rows.size() && i < InfoGrid->rowCount(); ++i)
        if (rows[i].code == code)
            if (QTableWidgetItem* item = InfoGrid->item(i, 1))
                item->setText(value);
}

// Opens the earlier values of one Info position; the pick comes back through the callback. A row
// of -1, which currentRow() gives when no cell is current, opens nothing.
void TOrderForm::OpenInfoBase(int row)
{
    OrderWindowModel& m = *m_model;
    if (!host() || row < 0 || row >= m.record.Info.size() || !m.rules.editable(QStringLiteral("InfoGrid")) ||
        m.viewOnly())
        return;
    const OrderInfoRow& info = m.record.Info[row];
    // The pick may arrive after this form is closed. The QPointer then reads as null and the
    // callback ends without touching the form.
    QPointer<TOrderForm> self(this);
    TInfoBaseForm::Open(*host(), QStringLiteral("InfoBaseForm") + QString::number(Tag), info.positionId, row,
                        m.client ? m.client->id : 0, info.value, [self](const InfoPick& pick) {
                            if (!self || !self->m_model)
                                return;
                            // The rows are taken from the model again rather than kept from the
                            // opening, since the record may have changed in the meantime.
                            QList<OrderInfoRow>& rows = self->m_model->record.Info;
                            // A pick of the whole set is matched by position id: a pair (4, "A")
                            // puts "A" into the rows whose positionId is 4, and positions without
                            // a row are passed over. A single pick goes to the row number given at
                            // the opening, which is checked against the present size.
                            if (pick.FillAll) {
                                for (const auto& [position, value] : pick.Values)
                                    for (OrderInfoRow& r : rows)
                                        if (r.positionId == position)
                                            r.value = value;
                            } else if (pick.InfoRow >= 0 && pick.InfoRow < rows.size()) {
                                rows[pick.InfoRow].value = pick.Value;
                            }
                            // The grid is redrawn first, as that may hide the panel. The panel is
                            // refreshed only if it is still visible.
                            self->showInfoGrid();
                            if (self->ContactPanel->isVisible())
                                self->ShowContactPanel(self->GOGP->property("Tag").toInt());
                        });
}

void TOrderForm::FillInfoBtnClick()
{
    OrderWindowModel& m = *m_model;
    // A preorder keeps only the contacts, in its panel.
    const QString where = m.preorder() ? QStringLiteral("LoadFace") : QStringLiteral("InfoGrid");
    if (m.record.ClientName.isEmpty() || !m.rules.editable(where) || m.viewOnly())
        return;
    // value(0) gives an empty string when the order has no loading or unloading address yet, where
    // plain indexing would be out of range.
    const int source = InfoSourceOrder(ctx(), m.record.ClientName, m.record.Load.value(0), m.record.Unload.value(0),
                                       m.record.ID);
    // A source of 0 means that no earlier order fits. The user is told so, and the record stays as
    // it was.
    if (source == 0) {
        ctx().messages().ShowInformation(QStringLiteral("Нет данных"),
                                         QStringLiteral("<b>Нет подходящего заказа</b> для заполнения данных."));
        return;
    }
    // Moving the focus makes a cell editor still open in the grid commit and close before the rows
    // are replaced. Done later, its text could land on top of the filled values.
    CancelBtn->setFocus();
    if (m.preorder()) {
        setDraftContacts(DraftContactsFrom(ctx().db(), source), false);
        return;
    }
    // The values go into the record first; showInfoGrid then draws them from there.
    FillInfoFrom(ctx().db(), source, m.record.Info);
    showInfoGrid();
}

// ---- Choices and searches ---------------------------------------------------------------------------

bool TOrderForm::clientChoiceAllowed()
{
    // Checks the client already written to the record. On a refusal the name and the contact
    // person are cleared in both the record and the widgets, and false tells the caller not to go
    // on with this client.
    OrderRecord& r = m_model->record;
    // The debt check waits while the search box is used (it runs when the box is left).
    if (CheckClientChoice(ctx(), r.ClientName, r.Firm, r.CltContractType, ctx().messages()) &&
        (ClientSearch->hasFocus() || CheckClientDebt(ctx(), r, m_model->options, ctx().messages())))
        return true;
    // The record is cleared by hand because the guard keeps the widgets' handlers from treating
    // the reset as input. Leaving either half out would let the record and the window differ.
    OrderFilling f(m_filling);
    ClientName->setCurrentIndex(-1);
    r.ClientName.clear();
    r.ClientFaceCombo.clear();
    ClientFaceCombo->clear();
    ClientName->setToolTip({});
    ClientFaceCombo->setToolTip({});
    return false;
}

bool TOrderForm::performerChoiceAllowed()
{
    OrderRecord& r = m_model->record;
    // The performer is checked against its own firm when that panel is in use, otherwise against
    // the order's firm. isVisibleTo also answers correctly while the form itself is not on the
    // screen yet.
    const QString firm = WRK_Firm_Panel && WRK_Firm_Panel->isVisibleTo(this) ? r.WRK_Firm : r.Firm;
    if (CheckPerformerChoice(ctx(), r.WorkerName, firm, r.WrkContractType, ctx().messages()) &&
        (WorkerSearch->hasFocus() || CheckWorkerDebt(ctx(), r, m_model->options, ctx().messages())))
        return true;
    // The contact person, vehicle, trailer and driver belong to the refused performer, so they are
    // dropped along with the name.
    OrderFilling f(m_filling);
    WorkerName->setCurrentIndex(-1);
    r.WorkerName.clear();
    r.AgentCombo.clear();
    r.AutoCombo.clear();
    r.DriverCombo.clear();
    r.TrailerLabel.clear();
    AgentCombo->clear();
    AutoCombo->clear();
    DriverCombo->clear();
    TrailerLabel->clear();
    WorkerName->setToolTip({});
    return false;
}

bool TOrderForm::driverChoiceAllowed()
{
    // A refused driver clears the driver alone; the performer and the vehicle stay chosen.
    OrderRecord& r = m_model->record;
    if (CheckDriverChoice(ctx(), r.DriverCombo, ctx().messages()))
        return true;
    OrderFilling f(m_filling);
    DriverCombo->setCurrentIndex(-1);
    r.DriverCombo.clear();
    DriverCombo->setToolTip({});
    return false;
}

// Brings the payment type of the client's or performer's card into the order, silently or after a
// question.
void TOrderForm::settlePayType(bool worker)
{
    OrderRecord& r = m_model->record;
    const QStringList& names = ctx().caches().PAY_TYPE;
    // The highest index allowed for the card's type: with five names it is 4. While the list is
    // empty, the constant stands in for it.
    const int last = names.isEmpty() ? kPayTypeLastIndex : int(names.size()) - 1;
    const QString name = worker ? r.WorkerName : r.ClientName;
    const std::optional<int> card = CardPayType(ctx(), worker, name, last);
    // This is a reference into the record, so the assignment at the end changes the order itself.
    int& field = worker ? r.WorkerPayType : r.ClientPayType;
    // The comparison must come before CurWRK is overwritten below, or the performer would always
    // count as the same one.
    const bool same = name == (worker ? CurWRK : CurCLT);
    if (worker)
        CurWRK = name;
    // A card without a type, or with the type the order already has, needs neither a change nor a
    // question. CurWRK has been updated by then all the same.
    if (!card || *card == field)
        return;
    // Another client brings its own payment type, the order's own client asks;
    // the performer the window already had keeps its own, another one asks.
    const bool silent = worker ? same : !same;
    // For example, with CurCLT "A" a choice of "B" takes the card's type at once, while choosing
    // "A" again asks first. For performers it is the other way round.
    if (silent || ctx().messages().AskQuestion(QStringLiteral("Способ расчета"),
                                               PayTypeQuestion(worker, names.value(*card))))
        field = *card;
}

void TOrderForm::offerUsualFirm()
{
    OrderRecord& r = m_model->record;
    // While the search box has the focus, the client may change with each letter typed, and a
    // question would interrupt the typing. A locked firm field is not to be changed either.
    if (ClientSearch->hasFocus() || r.ClientName.isEmpty() || !CLT_Firm->isEnabled())
        return;
    const QString firm = LastOrderFirm(ctx(), r.ClientName);
    const int i = CLT_Firm->findText(firm);
    // The question makes sense only for a firm that is known, differs from the order's and is in
    // the list; findText gives -1 for one that is not.
    if (firm.isEmpty() || firm == r.Firm || i < 0)
        return;
    // The message is HTML, so the firm's name is escaped: an "&" or "<" in it would otherwise be
    // read as markup. The new index is set without OrderFilling, so it counts as the user's own
    // change.
    if (ctx().messages().AskQuestion(QStringLiteral("Смена фирмы"),
                                     QStringLiteral("В прошлый раз данному клиенту оказывались услуги фирмой:<br>") +
                                         QStringLiteral("<b>") + firm.toHtmlEscaped() + QStringLiteral("</b><br>") +
                                         QStringLiteral("— Изменить фирму в этом заказе?")))
        CLT_Firm->setCurrentIndex(i);
}

// Runs at each edit of the search box. QuickSearch gets the names in the list and a lookup by tax
// number, which can find a client that the list does not hold.
void TOrderForm::ClientSearchChange(const QString& text)
{
    QStringList entries;
    for (int i = 0; i < ClientName->count(); ++i)
        entries << ClientName->itemText(i);
    const QString found =
        QuickSearch(entries, text, [this](const QString& digits) { return ClientByTaxNumber(ctx(), digits); });
    // Further letters often lead to the client already chosen. Stopping here keeps the checks and
    // questions of ClientNameChange from being repeated for the same name.
    if (found.isEmpty() || found == ClientName->currentText())
        return;
    // addAndSelect is used rather than a plain selection because the name found by tax number may
    // be absent from the list. The choice is in place before ClientNameChange deals with it.
    addAndSelect(List::Clients, found);
    ClientNameChange();
}

// The performer's search works as ClientSearchChange does, with the performers' list and their tax
// numbers.
void TOrderForm::WorkerSearchChange(const QString& text)
{
    QStringList entries;
    for (int i = 0; i < WorkerName->count(); ++i)
        entries << WorkerName->itemText(i);
    const QString found =
        QuickSearch(entries, text, [this](const QString& digits) { return PerformerByTaxNumber(ctx(), digits); });
    if (found.isEmpty() || found == WorkerName->currentText())
        return;
    addAndSelect(List::Performers, found);
    WorkerNameChange();
}

namespace {

// The index of the first item after the current one holding the text; -1
// when none.
int nextMatch(const QComboBox* box, const QString& text)
{
    // As the quick search: the text as typed, in any case.
    const QString needle = text.toLower();
    // An empty text is contained in any name, so without this test each key press would just move
    // to the next entry.
    if (needle.isEmpty())
        return -1;
    // With nothing selected the index is -1 and the search starts at 0; with entry 3 selected it
    // starts at 4. It does not wrap round, so after the last match the selection stays.
    for (int i = std::max(box->currentIndex(), -1) + 1; i < box->count(); ++i)
        if (box->itemText(i).toLower().contains(needle))
            return i;
    return -1;
}

}  // namespace

// Moves from the current client to the next one whose name holds the searched text. The key filter
// calls this directly, so the model, the filling state and the enabled field are checked here.
void TOrderForm::NextSearchClick()
{
    if (m_filling > 0 || !m_model || !ClientName->isEnabled())
        return;
    const int at = nextMatch(ClientName, ClientSearch->text());
    if (at < 0)
        return;
    addAndSelect(List::Clients, ClientName->itemText(at));
    ClientNameChange();
}

void TOrderForm::NextWorkerSearchClick()
{
    if (m_filling > 0 || !m_model || !WorkerName->isEnabled())
        return;
    const int at = nextMatch(WorkerName, WorkerSearch->text());
    if (at < 0)
        return;
    addAndSelect(List::Performers, WorkerName->itemText(at));
    WorkerNameChange();
}

// Opens an empty client card, with id 0 for a new client. It takes the right to edit clients and a
// client field that is free to change, because the result is meant for this order.
void TOrderForm::NewClient()
{
    if (!host() || !m_model || !fieldFree(ClientName) || !ctx().rights().ACCESS_EDITOR_CLT)
        return;
    // Ref() and 7 are the values ClientCard also passes when the card's result may be taken. The
    // form's Tag in the name keeps the windows of different orders apart.
    TClientEditForm::Open(*host(), {.id = 0, .baseName = QStringLiteral("OrderNewClientForm") + QString::number(Tag),
                                    .wnd = Ref(), .prm = 7});
}

void TOrderForm::ContractAnchorClick(int side)
{
    if (!host() || !m_model)
        return;
    const bool client = side == 1;
    const OrderWindowModel& m = *m_model;
    // Id 0 means that no client or performer is chosen, and then there are no contracts to show.
    const int id = client ? (m.client ? m.client->id : 0) : (m.performer ? m.performer->id : 0);
    if (id <= 0)
        return;
    ctx().CheckConnection();
    const QString name = client ? m.record.ClientName : m.record.WorkerName;
    TDogovorForm* journal =
        TDogovorForm::Open(*host(), client ? ContractSide::Client : ContractSide::Worker, id, name);
    if (!journal)
        return;
    const int current = client ? m.record.CltContractType : m.record.WrkContractType;
    // A locked order shows the contracts without taking a choice.
    const bool free = !m.viewOnly() && !m.locks.order && !m.locks.data;
    QPointer<TOrderForm> self(this);
    // The contract now in the order is preselected, with 0 raised to 1. An empty function tells
    // the journal that no choice is taken. Otherwise the callback, which may come after the form
    // has closed, stores the code for its side and redraws the contracts.
    journal->SelectFor(std::max(current, 1), free ? std::function<void(int)>([self, client](int code) {
        if (!self || !self->m_model)
            return;
        OrderRecord& r = self->m_model->record;
        (client ? r.CltContractType : r.WrkContractType) = code;
        self->showContracts();
    })
                                                  : std::function<void(int)>());
    journal->Grid->setFocus();
}

// Shows the chosen client's card. The result comes back to the order only when the client field is
// enabled and neither viewing mode nor a lock forbids changes; otherwise an empty reference and 0
// are passed.
void TOrderForm::ClientCard()
{
    if (!host() || !m_model || !m_model->client)
        return;
    // A locked order shows the card without taking its result.
    const bool free = ClientName->isEnabled() && !m_model->viewOnly() && !m_model->locks.order && !m_model->locks.data;
    TClientEditForm::Open(*host(), {.id = m_model->client->id,
                                    .baseName = QStringLiteral("ClientCardForm") + QString::number(Tag),
                                    .wnd = free ? Ref() : WindowRef{},
                                    .prm = free ? 7 : 0});
}

void TOrderForm::ClientDocBtnClick()
{
    // The files of the client chosen now; no client, nothing opens.
    if (!host() || !m_model || !m_model->client || m_model->record.ClientName.isEmpty())
        return;
    ctx().CheckConnection();
    TContragentDocForm::Open(*host(), 1, m_model->client->id, m_model->record.ClientName,
                             QStringLiteral("ClientOrderDocForm"));
}

// Chooses the client that a phone number belongs to, and the contact person with it. True means
// the client really stands in the order.
bool TOrderForm::SetClient(const QString& phone)
{
    if (!m_model || !ClientName->isEnabled())
        return false;
    const std::optional<ClientByPhone> found = FindClientByPhone(ctx(), phone);
    if (!found)
        return false;
    addAndSelect(List::Clients, found->client);
    ClientNameChange();
    // ClientNameChange may refuse the client, and a refused choice leaves the name empty.
    // Comparing the record catches this before a contact is set for a client that is not there.
    if (m_model->record.ClientName != found->client)
        return false;
    // The contact found by the phone comes first. Failing that, a single entry in the list is
    // taken, while with several the choice is left to the user.
    if (!found->contact.isEmpty())
        select(List::Contacts, found->contact);
    else if (ClientFaceCombo->count() == 1)
        select(List::Contacts, ClientFaceCombo->itemText(0));
    // The tooltip gets the phone found with the contact, unless this user may not see contacts.
    if (!ClientFaceCombo->currentText().isEmpty() && !found->contactPhone.isEmpty())
        ClientFaceCombo->setToolTip(ctx().session().HideContacts ? QString() : found->contactPhone);
    return true;
}

}  // namespace kv
