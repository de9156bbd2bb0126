// The menus of the order page's fields: "Еще" beside the client's contact,
// the vehicle type, the performer, the performer's contact, the vehicle, the
// trailer and the driver (and a right click on the field) offer the cards,
// pickers and catalogues of the field and "Отменить". Cards and catalogues
// hand their result back through the window's exchange slots; the pickers
// of a performer and a trailer write straight into the window.
//
// Each item names what it needs: whether the field must be free to change
// (not locked, not view only), the right it asks, and whether something must
// be chosen. The checks run again when the item runs.
#include "order/OrderFieldLinks.h"
#include "order/OrderLookups.h"
#include "order/OrderMainPage.h"
#include "order/windows/OrderMailItems.h"
#include "order/windows/OrderMenuItems.h"
#include "order/windows/OrderServicesPage.h"
#include "order/windows/OrderUnit.h"

#include "clients/Clients.h"
#include "clients/windows/AutoTypeEditUnit.h"
#include "clients/windows/AutoTypeManagerUnit.h"
#include "clients/windows/ClientManagerUnit.h"
#include "clients/windows/ClientSearchUnit.h"
#include "clients/VehicleTypes.h"
#include "clients/windows/FixTarifEditUnit.h"
#include "clients/windows/TarifEditUnit.h"
#include "clients/windows/TarifBaseUnit.h"
#include "order/OrderLists.h"
#include "order/windows/DispManagerUnit.h"
#include "order/windows/ReferenceListUnits.h"
#include "clients/windows/CustomerEditUnit.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "documents/windows/PDLogUnit.h"
#include "documents/windows/WorkerPDLogUnit.h"
#include "finance/windows/AddPayDocsUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/DriverEditUnit.h"
#include "fleet/windows/DriverManagerUnit.h"
#include "fleet/windows/SelectDriverUnit.h"
#include "fleet/windows/SelectTrailerUnit.h"
#include "fleet/windows/SelectTransportUnit.h"
#include "fleet/windows/TrailerEditUnit.h"
#include "fleet/windows/TrailerManagerUnit.h"
#include "fleet/windows/TransportManagerUnit.h"
#include "performers/PerformerContacts.h"
#include "performers/windows/AgentEditUnit.h"
#include "performers/windows/KladrUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/HtmlLabel.h"
#include "ui/LinkLabel.h"
#include "ui/MoneyEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

namespace kv {

using ordermenu::addItem;
using ordermenu::Chosen;
using ordermenu::FreeField;
using ordermenu::kField;
using ordermenu::kNeed;
using ordermenu::kRight;
using ordermenu::Nothing;
using ordermenu::placeBeside;

// Finds a menu item by its exact caption and returns nullptr when none matches. The tariff menu
// finds its card item this way, so a changed caption must be changed in both places, or the lookup
// quietly returns nothing.
QAction* TOrderForm::MenuItem(QMenu* menu, const QString& caption)
{
    // Captions are compared whole and case-sensitively, and the first match wins, so two items
    // with one caption in a menu could not be told apart here.
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Tells whether a field may be changed now. The order as a whole is judged first, then the field
// itself: its enabled state and the rule kept under its object name. A null field asks about the
// order alone. A true answer also proves that m_model exists, and many handlers below rely on this
// when they use m_model right after the check.
bool TOrderForm::fieldFree(QWidget* field) const
{
    // Without a model, on a view-only order, or under either of the two locks, no field is free,
    // whatever its own state.
    if (!m_model || m_model->viewOnly() || m_model->locks.order || m_model->locks.data)
        return false;
    // The rule is looked up by objectName(), so renaming a widget also changes which rule applies
    // to it.
    return !field || (field->isEnabled() && m_model->rules.editable(field->objectName()));
}

// Works out the enabled state of each item just before the menu opens, from the need, right and
// field stored on the action as properties. Nothing is kept between openings, so a lock or a right
// that changed since the last one is picked up here.
void TOrderForm::PopupFieldMenu(QMenu* menu, const QPoint& at)
{
    // With no model the menu does not open at all.
    if (!m_model)
        return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // An action without this property reads as 0, which sets neither flag, so only its right
        // is then asked.
        const int need = a->property(kNeed).toInt();
        // The property holds the address of a bool inside the Rights object, not a copy of its
        // value. The right is therefore read afresh at each opening, and the Rights object must
        // outlive the menus. A zero address means that the item asks no right.
        const auto* right = reinterpret_cast<const bool*>(a->property(kRight).value<quintptr>());
        auto* field = qobject_cast<QWidget*>(a->property(kField).value<QObject*>());
        bool on = !right || *right;
        // The field may be null here; fieldFree then judges only the locks and the view-only state
        // of the order.
        if (need & FreeField)
            on = on && fieldFree(field);
        // Chosen needs text in the field. A combo box gives its current text and a label its text;
        // another kind of widget leaves the string empty and so disables the item. An entry
        // reading "(нет)" counts as nothing chosen.
        if ((need & Chosen) && field) {
            QString text;
            if (auto* box = qobject_cast<QComboBox*>(field))
                text = box->currentText();
            else if (auto* label = qobject_cast<QLabel*>(field))
                text = label->text();
            on = on && !text.trimmed().isEmpty() && text != QStringLiteral("(нет)");
        }
        a->setEnabled(on);
    }
    // popup() returns at once and does not wait for a choice, so the order can get locked while
    // the menu is open; this is why handlers ask fieldFree again. It also emits aboutToShow, so
    // slots on that signal run after the loop above and can still adjust what it set.
    menu->popup(at);
}

// Builds the menus once the page's fields, the client menu with its two ready items, and the pager
// exist, since it attaches to all of them. Each menu gets a link that opens it and the same menu
// on the field's right click; both ways go through PopupFieldMenu, so the items are judged alike.
void TOrderForm::buildFieldMenus()
{
    // A reference is needed, not a copy: the addresses of its members are stored in the actions
    // and read at each opening.
    Rights& rights = ctx().rights();
    // Creates a menu for one field and ties it to a new link and to the field's right click. The
    // link is handed back through the opener reference, so a caller gets two results: the menu as
    // the return value and the link in its member.
    const auto menuFor = [this](const char* name, QWidget* field, ui::TLinkLabel*& opener) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        // The link gets the same parent as the field, so that placeBeside can put the two next to
        // each other in one container.
        opener = new ui::TLinkLabel(QStringLiteral("Еще"), field->parentWidget());
        // The link's name is "Open" plus the menu's name: "ClientFaceMenu" gives
        // "OpenClientFaceMenu".
        opener->setObjectName(QStringLiteral("Open") + QString::fromLatin1(name));
        placeBeside(field, opener);
        // Capturing opener by value copies the pointer it holds at this moment, so the link must
        // have been created before this connect. The menu drops from the lower left corner of the
        // link.
        connect(opener, &ui::TLinkLabel::clicked, this, ui::Guard([this, menu, opener] {
            PopupFieldMenu(menu, opener->mapToGlobal(QPoint(0, opener->height())));
        }));
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives the point in the field's own coordinates, while the menu wants a screen
        // position, hence mapToGlobal.
        connect(field, &QWidget::customContextMenuRequested, this,
                ui::Guard([this, menu, field](const QPoint& p) { PopupFieldMenu(menu, field->mapToGlobal(p)); }));
        return menu;
    };

    // The client's menu: the items beside "Создать" and "Карточка клиента".
    NewClientItem->setProperty(kNeed, int(FreeField));
    // These two items were created elsewhere and not through addItem, so they are given the need,
    // right and field by hand. Without them PopupFieldMenu would leave both items enabled for
    // everyone.
    NewClientItem->setProperty(kRight, QVariant::fromValue(reinterpret_cast<quintptr>(&rights.ACCESS_EDITOR_CLT)));
    NewClientItem->setProperty(kField, QVariant::fromValue(static_cast<QObject*>(ClientName)));
    // The card needs only a chosen client, not a free field, so it can still be opened when the
    // order is locked.
    ClientCardItem->setProperty(kNeed, int(Chosen));
    ClientCardItem->setProperty(kRight, QVariant::fromValue(reinterpret_cast<quintptr>(&rights.ACCESS_EDITOR_CLT)));
    ClientCardItem->setProperty(kField, QVariant::fromValue(static_cast<QObject*>(ClientName)));
    addItem(ClientMenu, QStringLiteral("Поиск клиента"), FreeField, nullptr, ClientName, [this] { SearchClient(1); },
            ClientCardItem);
    // A catalogue can write its choice into the field, so it needs the field to be free, unlike a
    // card, which can also be opened just to look.
    addItem(ClientMenu, QStringLiteral("Справочник клиентов"), FreeField, &rights.ACCESS_EDITOR_CLT, ClientName, [this] {
        if (host() && fieldFree(ClientName))
            TClientManagerForm::Open(*host(), Ref(), 11);
    });
    ClientMenu->addSeparator();
    addItem(ClientMenu, QStringLiteral("Отменить"), FreeField, nullptr, ClientName, [this] { ClearClient(); });

    ClientFaceMenu = menuFor("ClientFaceMenu", ClientFaceCombo, OpenClientFaceMenu);
    addItem(ClientFaceMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_CLT, ClientFaceCombo,
            [this] { NewCustomer(); });
    addItem(ClientFaceMenu, QStringLiteral("Поиск заказчика"), FreeField, nullptr, ClientFaceCombo,
            [this] { SearchClient(2); });
    addItem(ClientFaceMenu, QStringLiteral("Карточка заказчика"), Chosen, &rights.ACCESS_EDITOR_CLT, ClientFaceCombo,
            [this] { CustomerCard(); });
    ClientFaceMenu->addSeparator();
    addItem(ClientFaceMenu, QStringLiteral("Отменить"), FreeField, nullptr, ClientFaceCombo, [this] { ClearCustomer(); });

    AutoTypeMenu = menuFor("AutoTypeMenu", AutoType, OpenAutoTypeMenu);
    addItem(AutoTypeMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_TTT, AutoType,
            [this] { NewAutoType(); });
    addItem(AutoTypeMenu, QStringLiteral("Карточка типа транспорта"), Chosen, &rights.ACCESS_EDITOR_TTT, AutoType,
            [this] { AutoTypeCard(); });
    addItem(AutoTypeMenu, QStringLiteral("Справочник типов транспорта"), FreeField, &rights.ACCESS_EDITOR_TTT, AutoType,
            [this] {
                if (host() && fieldFree(AutoType))
                    TAutoTypeManagerForm::Open(*host(), Ref(), 13);
            });
    AutoTypeMenu->addSeparator();
    addItem(AutoTypeMenu, QStringLiteral("Отменить"), FreeField, nullptr, AutoType, [this] { ClearAutoType(); });

    // The performer's "Еще" goes beside its search box.
    WorkerMenu = new QMenu(this);
    // Built by hand because menuFor ties the link and the right click to one widget, while here
    // the link stands beside WorkerSearch and the right click belongs to WorkerName.
    WorkerMenu->setObjectName(QStringLiteral("WorkerMenu"));
    OpenWorkerMenu = new ui::TLinkLabel(QStringLiteral("Еще"), WorkerSearch->parentWidget());
    OpenWorkerMenu->setObjectName(QStringLiteral("OpenWorkerMenu"));
    placeBeside(WorkerSearch, OpenWorkerMenu);
    connect(OpenWorkerMenu, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        PopupFieldMenu(WorkerMenu, OpenWorkerMenu->mapToGlobal(QPoint(0, OpenWorkerMenu->height())));
    }));
    WorkerName->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WorkerName, &QWidget::customContextMenuRequested, this,
            ui::Guard([this](const QPoint& p) { PopupFieldMenu(WorkerMenu, WorkerName->mapToGlobal(p)); }));
    // The items are judged by WorkerName, not by the search box that the link stands beside.
    addItem(WorkerMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_WRK, WorkerName, [this] { NewWorker(); });
    addItem(WorkerMenu, QStringLiteral("Выбрать исполнителя"), FreeField, nullptr, WorkerName, [this] { SelectWorker(); });
    addItem(WorkerMenu, QStringLiteral("Карточка исполнителя"), Chosen, &rights.ACCESS_EDITOR_WRK, WorkerName,
            [this] { WorkerCard(); });
    addItem(WorkerMenu, QStringLiteral("Справочник исполнителей"), FreeField, &rights.ACCESS_EDITOR_WRK, WorkerName, [this] {
        if (host() && fieldFree(WorkerName))
            TWorkerManagerForm::Open(*host(), Ref(), 16);
    });
    WorkerMenu->addSeparator();
    addItem(WorkerMenu, QStringLiteral("Отменить"), FreeField, nullptr, WorkerName, [this] { ClearWorker(); });

    AgentMenu = menuFor("AgentMenu", AgentCombo, OpenAgentMenu);
    addItem(AgentMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_WRK, AgentCombo, [this] { NewAgent(); });
    addItem(AgentMenu, QStringLiteral("Карточка контакта"), Chosen, &rights.ACCESS_EDITOR_WRK, AgentCombo,
            [this] { AgentCard(); });
    AgentMenu->addSeparator();
    addItem(AgentMenu, QStringLiteral("Отменить"), FreeField, nullptr, AgentCombo, [this] { ClearAgent(); });

    AutoMenu = menuFor("AutoMenu", AutoCombo, OpenAutoMenu);
    addItem(AutoMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_TRP, AutoCombo, [this] { NewTransport(); });
    addItem(AutoMenu, QStringLiteral("Выбрать транспорт"), FreeField, nullptr, AutoCombo, [this] { SelectTransport(); });
    addItem(AutoMenu, QStringLiteral("Карточка транспорта"), Chosen, &rights.ACCESS_EDITOR_TRP, AutoCombo,
            [this] { TransportCard(); });
    addItem(AutoMenu, QStringLiteral("Справочник транспорта"), FreeField, &rights.ACCESS_EDITOR_TRP, AutoCombo, [this] {
        if (host() && fieldFree(AutoCombo))
            TTransportManagerForm::Open(*host(), Ref(), 23);
    });
    AutoMenu->addSeparator();
    addItem(AutoMenu, QStringLiteral("Отменить"), FreeField, nullptr, AutoCombo, [this] { ClearTransport(); });

    // The menu hangs on TrailerLabel, but the items that change the trailer are judged by
    // AutoCombo: the trailer is free to change exactly when the vehicle is. Only the card looks at
    // the label, because it needs the label's text.
    TrailerMenu = menuFor("TrailerMenu", TrailerLabel, OpenTrailerMenu);
    addItem(TrailerMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_TLR, AutoCombo, [this] { NewTrailer(); });
    addItem(TrailerMenu, QStringLiteral("Выбрать прицеп"), FreeField, nullptr, AutoCombo, [this] { SelectTrailer(); });
    addItem(TrailerMenu, QStringLiteral("Карточка прицепа"), Chosen, &rights.ACCESS_EDITOR_TLR, TrailerLabel,
            [this] { TrailerCard(); });
    addItem(TrailerMenu, QStringLiteral("Справочник прицепов"), FreeField, &rights.ACCESS_EDITOR_TLR, AutoCombo, [this] {
        if (host() && fieldFree(AutoCombo))
            TTrailerManagerForm::Open(*host(), Ref(), 40);
    });
    TrailerMenu->addSeparator();
    addItem(TrailerMenu, QStringLiteral("Отменить"), FreeField, nullptr, AutoCombo, [this] { ClearTrailer(); });

    DriverMenu = menuFor("DriverMenu", DriverCombo, OpenDriverMenu);
    addItem(DriverMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_DRV, DriverCombo, [this] { NewDriver(); });
    addItem(DriverMenu, QStringLiteral("Выбрать водителя"), FreeField, nullptr, DriverCombo, [this] { SelectDriver(); });
    addItem(DriverMenu, QStringLiteral("Карточка водителя"), Chosen, &rights.ACCESS_EDITOR_DRV, DriverCombo,
            [this] { DriverCard(); });
    addItem(DriverMenu, QStringLiteral("Справочник водителей"), FreeField, &rights.ACCESS_EDITOR_DRV, DriverCombo, [this] {
        if (host() && fieldFree(DriverCombo))
            TDriverManagerForm::Open(*host(), Ref(), 25);
    });
    DriverMenu->addSeparator();
    addItem(DriverMenu, QStringLiteral("Отменить"), FreeField, nullptr, DriverCombo, [this] { ClearDriver(); });

    // The two addresses.
    LoadMenu = menuFor("LoadMenu", Load, OpenLoadMenu);
    UploadMenu = menuFor("UploadMenu", Unload, OpenUploadMenu);
    OpenUploadMenu->setObjectName(QStringLiteral("OpenUploadMenu"));
    // The argument picks the side: 1 is loading, 2 is unloading.
    addItem(LoadMenu, QStringLiteral("Ввод адреса"), FreeField, nullptr, Load, [this] { EnterAddress(1); });
    addItem(UploadMenu, QStringLiteral("Ввод адреса"), FreeField, nullptr, Unload, [this] { EnterAddress(2); });
    // It needs nothing, has no right and no field, so PopupFieldMenu leaves it enabled even on a
    // locked order. Whether it is offered is settled by visibility in the aboutToShow slot below.
    LoadRouteItem = addItem(LoadMenu, QStringLiteral("Сложный маршрут"), Nothing, nullptr, nullptr,
                            [this] { RouteEditBtnClick(); });
    UploadRouteItem = addItem(UploadMenu, QStringLiteral("Сложный маршрут"), Nothing, nullptr, nullptr,
                              [this] { RouteEditBtnClick(); });
    LoadRouteItem->setObjectName(QStringLiteral("OrderRouteBtn"));
    UploadRouteItem->setObjectName(QStringLiteral("OrderRouteBtn"));
    for (QMenu* menu : {LoadMenu, UploadMenu})
        connect(menu, &QMenu::aboutToShow, this, ui::Guard([this] {
            // A route of several points a side is edited in the route window only.
            const bool simple = m_model && RoutePointCount(m_model->record.Load, m_model->record.Unload) == 0;
            // One slot serves both menus and sets both items each time. Without a model simple is
            // false, and both are hidden.
            LoadRouteItem->setVisible(simple);
            UploadRouteItem->setVisible(simple);
        }));

    buildSourceMenus();
    AddOrderMailItems(*this);

    // The links to the payment documents, right above the pages.
    AccountNumberLabel = new ui::THtmlLabel(this);
    // The label starts hidden and empty; ShowInvoice fills it and shows it when the order has
    // something to link to.
    AccountNumberLabel->setObjectName(QStringLiteral("AccountNumberLabel"));
    AccountNumberLabel->setWordWrap(false);
    AccountNumberLabel->hide();
    // Inserting at the pager's own index puts the label in its place and moves the pager one
    // position down. This works only while the window's top layout is a box layout; otherwise the
    // label stays outside the layout.
    if (auto* root = qobject_cast<QBoxLayout*>(layout()))
        root->insertWidget(root->indexOf(Pager), AccountNumberLabel, 0, Qt::AlignRight);
    connect(AccountNumberLabel, &QLabel::linkActivated, this,
            [this](const QString& anchor) { ui::RunGuarded([this, anchor] { AccountNumberLabelAnchorClick(anchor); }); });

    buildExtraMenus();
    buildWayMenus();
}

// Builds the menus of the order's source, of the field that depends on it, and of the tariff. It
// is called from buildFieldMenus and follows the same scheme, but here some items also depend on
// the current source or tariff, which aboutToShow slots settle.
void TOrderForm::buildSourceMenus()
{
    Rights& rights = ctx().rights();
    // Does the same as the lambda of this name in buildFieldMenus, which is local to that method.
    // A change in how a menu opens has to be made in both.
    const auto menuFor = [this](const char* name, QWidget* field, ui::TLinkLabel*& opener) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        opener = new ui::TLinkLabel(QStringLiteral("Еще"), field->parentWidget());
        opener->setObjectName(QStringLiteral("Open") + QString::fromLatin1(name));
        placeBeside(field, opener);
        connect(opener, &ui::TLinkLabel::clicked, this, ui::Guard([this, menu, opener] {
            PopupFieldMenu(menu, opener->mapToGlobal(QPoint(0, opener->height())));
        }));
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                ui::Guard([this, menu, field](const QPoint& p) { PopupFieldMenu(menu, field->mapToGlobal(p)); }));
        return menu;
    };

    SourceMenu = menuFor("SourceMenu", OrderSourceCombo, OpenSourceMenu);
    addItem(SourceMenu, QStringLiteral("Справочник источников"), FreeField, &rights.ACCESS_EDITOR_SRC, OrderSourceCombo,
            [this] {
                if (host() && fieldFree(OrderSourceCombo))
                    TSourceManagerForm::Open(*host(), Ref(), 27);
            });
    SourceMenu->addSeparator();
    // Empties the source in three steps: the box, the record, then the change handler called by
    // hand. The handler thus runs with the record already empty.
    addItem(SourceMenu, QStringLiteral("Отменить"), FreeField, nullptr, OrderSourceCombo, [this] {
        if (!fieldFree(OrderSourceCombo))
            return;
        {
            // OrderFilling spans only the inner braces, so the box changes as part of a filling
            // and the mark is gone again before OrderSourceComboChange runs. The other clearing
            // methods follow the same pattern.
            OrderFilling f(m_filling);
            OrderSourceCombo->setCurrentIndex(-1);
        }
        m_model->record.OrderSourceCombo.clear();
        OrderSourceComboChange();
    });

    SpecMenu = menuFor("SpecMenu", SpecCombo, OpenSpecMenu);
    // Both catalogues are created at once and kept in disp and adv, so that the slot below can
    // swap them without rebuilding the menu.
    QAction* disp = addItem(SpecMenu, QStringLiteral("Справочник диспетчеров"), FreeField, &rights.ACCESS_EDITOR_DSP,
                            SpecCombo, [this] {
                                // The right is read again from ctx() at the moment of the click,
                                // besides the check made when the menu opened.
                                if (host() && fieldFree(SpecCombo) && ctx().rights().ACCESS_EDITOR_DSP)
                                    TDispManagerForm::Open(*host(), Ref(), 28);
                            });
    QAction* adv = addItem(SpecMenu, QStringLiteral("Справочник видов рекламы"), FreeField, &rights.ACCESS_EDITOR_ADV,
                           SpecCombo, [this] {
                               if (host() && fieldFree(SpecCombo) && ctx().rights().ACCESS_EDITOR_ADV)
                                   TAdvManagerForm::Open(*host(), Ref(), 29);
                           });
    // Until a source has been matched, the dispatcher catalogue is the one on offer.
    adv->setVisible(false);
    SpecMenu->addSeparator();
    // Works like the clearing of the source, and also drops the tooltip, which described the entry
    // just removed.
    addItem(SpecMenu, QStringLiteral("Отменить"), FreeField, nullptr, SpecCombo, [this] {
        if (!fieldFree(SpecCombo))
            return;
        {
            OrderFilling f(m_filling);
            SpecCombo->setCurrentIndex(-1);
        }
        m_model->record.SpecCombo.clear();
        SpecCombo->setToolTip({});
        SpecComboChange();
    });
    // The catalogue the source asks for, with its right; another source
    // keeps what was offered last.
    connect(SpecMenu, &QMenu::aboutToShow, this, ui::Guard([this, disp, adv] {
        // The source is compared by its shown text, so the two name constants must match the
        // entries of the box. Here a missing right hides the item, whereas elsewhere in these
        // menus it only greys it.
        const QString source = OrderSourceCombo->currentText();
        if (source == kDispatcherSourceName) {
            disp->setVisible(ctx().rights().ACCESS_EDITOR_DSP);
            adv->setVisible(false);
        } else if (source == kAdvertSourceName) {
            adv->setVisible(ctx().rights().ACCESS_EDITOR_ADV);
            disp->setVisible(false);
        }
    }));

    TarifMenu = menuFor("TarifMenu", TarifName, OpenTarifMenu);
    addItem(TarifMenu, QStringLiteral("Создать"), FreeField, &rights.ACCESS_EDITOR_FIX, TarifName, [this] { NewTarif(); });
    // It asks only the right, since a locked order may still show its tariff. Chosen would not do
    // as the need: the first entry has text too but has no card, so the aboutToShow slot below
    // tests the index.
    addItem(TarifMenu, QStringLiteral("Карточка тарифа"), Nothing, &rights.ACCESS_EDITOR_FIX, nullptr,
            [this] { TarifCard(); });
    // The rates of earlier orders ask their own right.
    addItem(TarifMenu, QStringLiteral("Поиск ставки"), FreeField, &rights.ACCESS_ORDER_RATE, TarifName,
            [this] { TarifSearch(); });
    // Switches the tariff list between all rates and those of the client. The flag must be stored
    // before TariffItems() is called, because the new list depends on it.
    OnlyClientTarif = addItem(TarifMenu, QStringLiteral("Только ставки клиента"), FreeField, &rights.ACCESS_ORDER_RATE,
                              TarifName, [this] {
        if (!fieldFree(TarifName) || !ctx().rights().ACCESS_ORDER_RATE)
            return;
        // Qt flips a checkable action before it emits triggered, so isChecked() already gives the
        // new state here.
        m_model->onlyClientTariffs = OnlyClientTarif->isChecked();
        const QStringList items = m_model->TariffItems();
        // When the chosen tariff drops out of the new list, the first entry takes its place and
        // TarifNameChange runs. With entries A and B left and C chosen, the record becomes A. A
        // tariff that is still listed is kept, and only the box is refilled. An empty list gives
        // an empty name, since value(0) on it returns an empty string.
        if (!items.contains(m_model->record.TarifName)) {
            m_model->record.TarifName = items.value(0);
            setItems(TarifName, items, m_model->record.TarifName);
            TarifNameChange();
        } else {
            setItems(TarifName, items, m_model->record.TarifName);
        }
    });
    OnlyClientTarif->setCheckable(true);
    TarifMenu->addSeparator();
    // For a tariff, cancelling means going back to the first entry, the default one, rather than
    // to no entry. An empty list has none, so the handler leaves early.
    addItem(TarifMenu, QStringLiteral("Отменить"), FreeField, nullptr, TarifName, [this] {
        if (!fieldFree(TarifName) || TarifName->count() == 0)
            return;
        {
            OrderFilling f(m_filling);
            TarifName->setCurrentIndex(0);
        }
        // The record takes the text of entry 0 so that it agrees with the box before the change
        // handler runs.
        m_model->record.TarifName = TarifName->itemText(0);
        TarifNameChange();
    });
    // Runs inside popup(), after PopupFieldMenu has set the enabled states. The card's state is
    // combined with its former one, so this slot can take the item away but not grant it against
    // the right. setChecked emits no triggered signal, so bringing the tick in line with the model
    // does not refill the list.
    connect(TarifMenu, &QMenu::aboutToShow, this, ui::Guard([this] {
        if (m_model)
            OnlyClientTarif->setChecked(m_model->onlyClientTariffs);
        // The card of the list's first entry ("(по умолчанию)") is none.
        if (QAction* card = MenuItem(TarifMenu, QStringLiteral("Карточка тарифа")))
            card->setEnabled(card->isEnabled() && TarifName->currentIndex() > 0);
    }));
}

// Opens an empty tariff card of the kind the order uses. A fixed tariff needs nothing more; an
// ordinary one belongs to a vehicle type, so without a known type nothing opens. Both report back
// under the code 14, which TarifCard uses too.
void TOrderForm::NewTarif()
{
    if (!host() || !fieldFree(TarifName) || !ctx().rights().ACCESS_EDITOR_FIX)
        return;
    // The connection is checked after the cheap tests and before the vehicle type is looked up in
    // the database.
    ctx().CheckConnection();
    if (FixTarif->isChecked()) {
        // The id 0 asks for a new entry. The window's Tag is part of the name, so cards opened
        // from order windows with different Tags get different names.
        TFixTarifEditForm::Open(*host(), 0, Ref(), 14, QStringLiteral("OrderNewFixTarifForm") + QString::number(Tag));
        return;
    }
    const QString type = AutoType->currentText();
    const int typeId = OrderVehicleTypeId(ctx().db(), type);
    if (typeId == 0)
        return;
    // Only the vehicle type is filled in; the other fields of the new tariff keep their defaults.
    Tariff t;
    t.AutoType_ID = typeId;
    TTarifEditForm::Open(*host(), t, type, Ref(), 14, QStringLiteral("OrderNewTarifForm") + QString::number(Tag));
}

// Opens the window of earlier rates, limited by the order's client or, without one, given the id
// 0. The chosen rate comes back through a callback that fills addresses and sums, each only where
// the field may still be changed.
void TOrderForm::TarifSearch()
{
    if (!host() || !fieldFree(TarifName) || !ctx().rights().ACCESS_ORDER_RATE)
        return;
    ctx().CheckConnection();
    // The order window may be closed while the rate window is open. The QPointer then turns null,
    // and the callback leaves instead of touching a deleted window.
    QPointer<TOrderForm> self(this);
    TTarifBaseForm::Open(*host(), QStringLiteral("TarifBaseForm") + QString::number(Tag),
                         m_model->client ? m_model->client->id : 0,
                         [self](const QString& loading, const QString& unloading, Money client, Money worker) {
                             if (!self || !self->m_model || !self->fieldFree(self->TarifName))
                                 return;
                             OrderWindowModel& m = *self->m_model;
                             // The freedom of Load decides for both addresses, so they are taken
                             // together or not at all and a route is not mixed from two orders.
                             if (self->fieldFree(self->Load)) {
                                 m.record.Load = RouteParse(loading);
                                 m.record.Unload = RouteParse(unloading);
                                 // The record keeps the whole parsed route, while the pricing
                                 // input takes only the first point of each side. With no point,
                                 // value(0) yields an empty one.
                                 m.pricing.in.Load = m.record.Load.value(0);
                                 m.pricing.in.Unload = m.record.Unload.value(0);
                                 self->showOrderPage();
                             }
                             // The two sums are judged separately: with the performer's field
                             // read-only, the client's sum is still entered. moneyTyped is called
                             // by hand after setValue so that the sum is handled as if the user
                             // had typed it.
                             for (const auto& [field, value] : {std::pair{self->Summ, client}, std::pair{self->WorkerMoney, worker}}) {
                                 if (!field->isEnabled() || field->isReadOnly())
                                     continue;
                                 field->setValue(value);
                                 self->moneyTyped(field);
                             }
                             self->focusOk();
                         });
}

// Opens the card of the chosen tariff, also on an order that cannot be changed. It therefore tests
// m_model itself instead of relying on fieldFree. Index 0 is the default entry and -1 means no
// choice; neither has a card.
void TOrderForm::TarifCard()
{
    if (!host() || !m_model || TarifName->currentIndex() <= 0 || !ctx().rights().ACCESS_EDITOR_FIX)
        return;
    const QString tariff = TarifName->currentText();
    // The order's own rate is changed on the payment page.
    if (tariff.contains(QStringLiteral("Тариф по заказу № "))) {
        // This branch leaves before any lookup by name, because such an entry belongs to the order
        // and not to the tariff tables searched below.
        TarifChangeBtnClick();
        return;
    }
    ctx().CheckConnection();
    // Decides whether the card may answer. When the field is free, the card gets this window's
    // reference and the code 14; otherwise it gets an empty reference and 0, so saving it changes
    // nothing in this order. The other cards below work the same way with their own codes.
    const bool free = fieldFree(TarifName);
    if (FixTarif->isChecked()) {
        // A fixed tariff is found by name alone, without a vehicle type; an id of 0 means that
        // none was found, and nothing opens.
        const int id = orderdb::FindByName(ctx().db(), QStringLiteral("ФиксТарифы"), QStringLiteral("ФиксТариф"), tariff,
                                           QStringLiteral("Активно"), false);
        if (id != 0)
            TFixTarifEditForm::Open(*host(), id, free ? Ref() : WindowRef{}, free ? 14 : 0,
                                    QStringLiteral("FixTarifCardForm") + QString::number(Tag));
        return;
    }
    const QString type = AutoType->currentText();
    // An ordinary tariff is looked up by vehicle type and name together, since one name can occur
    // under several types. With no known type the query is skipped and the id stays 0.
    const int typeId = OrderVehicleTypeId(ctx().db(), type);
    const int id = typeId == 0 ? 0
                               : orderdb::FindID(ctx().db(), QStringLiteral("Тарифы"), QStringLiteral("ТипТС_ID=:Тип and Тариф=:Имя"),
                                                 {{QStringLiteral("Тип"), typeId}, {QStringLiteral("Имя"), tariff}},
                                                 QStringLiteral("Активно"), false);
    if (id == 0)
        return;
    TTarifEditForm::Open(*host(), VehicleTypeStore(ctx()).LoadTariff(id), type, free ? Ref() : WindowRef{}, free ? 14 : 0,
                         QStringLiteral("TarifCardForm") + QString::number(Tag));
}

// ---- Client and contact person ---------------------------------------------------------------------

void TOrderForm::SearchClient(int fieldType)
{
    // Both kinds of search require the client field itself to be free, also when the search is
    // started from the contact's menu.
    if (!host() || !fieldFree(ClientName))
        return;
    ctx().CheckConnection();
    // Only 2 asks for the search by contact person; any other value searches for the client.
    TClientSearchForm::Open(*host(), Ref(), fieldType == 2);
}

// Empties the client and all that hangs on it. It differs only by its capital letter from
// clearClient(), the method it calls for the dependent part.
void TOrderForm::ClearClient()
{
    if (!fieldFree(ClientName))
        return;
    {
        OrderFilling f(m_filling);
        ClientName->setCurrentIndex(-1);
        // The box is editable and can hold typed text that is no list entry, so its text is
        // emptied as well as its index.
        ClientName->setEditText(QString());
    }
    m_model->record.ClientName.clear();
    // The name in the record is already empty at this point, so the dependent data is cleared
    // after the client itself.
    clearClient();
    ClientFaceCombo->setToolTip({});
}

// Opens an empty contact card for the order's client. A contact belongs to a client, so a client
// known to the model is required, not merely text in the box. The code 10 is shared with
// CustomerCard, so a new and an edited contact come back the same way.
void TOrderForm::NewCustomer()
{
    if (!host() || !m_model->client || !fieldFree(ClientFaceCombo) || !ctx().rights().ACCESS_EDITOR_CLT)
        return;
    ctx().CheckConnection();
    const QString client = m_model->record.ClientName;
    TCustomerEditForm::Open(*host(), {.clientId = m_model->client->id,
                                      .clientName = client,
                                      .contactId = 0,
                                      .shownText = {},
                                      .wnd = Ref(),
                                      .prm = 10,
                                      .masked = false,
                                      .baseName = QStringLiteral("OrderNewCustomerForm") + QString::number(Tag)});
}

void TOrderForm::CustomerCard()
{
    if (!host() || !m_model->client || !ctx().rights().ACCESS_EDITOR_CLT)
        return;
    const QString contact = ClientFaceCombo->currentText();
    // The box holds only the contact's name, so the id is looked up among the contacts of this
    // client. A name that is not stored gives 0 and opens nothing.
    const int id = OrderContactId(ctx().db(), m_model->client->id, contact);
    if (id == 0)
        return;
    ctx().CheckConnection();
    // The client's manager decides whether this user may see the contact details. When
    // ContactsVisible says no, the card still opens but is told to mask them.
    const int manager = orderdb::NameOf(ctx().db(), QStringLiteral("Клиенты"), QStringLiteral("Manager_ID"),
                                        m_model->client->id).toInt();
    const bool free = fieldFree(ClientFaceCombo);
    TCustomerEditForm::Open(*host(), {.clientId = m_model->client->id,
                                      .clientName = m_model->record.ClientName,
                                      .contactId = id,
                                      .shownText = contact,
                                      .wnd = free ? Ref() : WindowRef{},
                                      .prm = free ? 10 : 0,
                                      .masked = !ClientStore(ctx()).ContactsVisible(manager),
                                      .baseName = QStringLiteral("CustomerCardForm") + QString::number(Tag)});
}

// Clears the contact and leaves the client alone. No change handler is called, as no other part of
// the order is updated from here.
void TOrderForm::ClearCustomer()
{
    if (!fieldFree(ClientFaceCombo))
        return;
    {
        OrderFilling f(m_filling);
        ClientFaceCombo->setCurrentIndex(-1);
    }
    m_model->record.ClientFaceCombo.clear();
    ClientFaceCombo->setToolTip({});
}

// ---- Vehicle type ---------------------------------------------------------------------------------------

void TOrderForm::NewAutoType()
{
    if (!host() || !fieldFree(AutoType) || !ctx().rights().ACCESS_EDITOR_TTT)
        return;
    ctx().CheckConnection();
    TAutoTypeEditForm::Open(*host(), 0, Ref(), 12, QStringLiteral("OrderNewAutoTypeForm") + QString::number(Tag));
}

// The type is identified by the text in the box; an unknown text gives the id 0 and opens nothing.
void TOrderForm::AutoTypeCard()
{
    if (!host() || !ctx().rights().ACCESS_EDITOR_TTT)
        return;
    const int id = OrderVehicleTypeId(ctx().db(), AutoType->currentText());
    if (id == 0)
        return;
    ctx().CheckConnection();
    const bool free = fieldFree(AutoType);
    TAutoTypeEditForm::Open(*host(), id, free ? Ref() : WindowRef{}, free ? 12 : 0,
                            QStringLiteral("AutoTypeCardForm") + QString::number(Tag));
}

// The record is emptied before AutoTypeChange is called, so that the handler does not work with
// the old type.
void TOrderForm::ClearAutoType()
{
    if (!fieldFree(AutoType))
        return;
    {
        OrderFilling f(m_filling);
        AutoType->setCurrentIndex(-1);
    }
    m_model->record.AutoType.clear();
    AutoTypeChange();
}

// ---- Performer and contact ---------------------------------------------------------------------------------

void TOrderForm::NewWorker()
{
    if (!host() || !fieldFree(WorkerName) || !ctx().rights().ACCESS_EDITOR_WRK)
        return;
    ctx().CheckConnection();
    TWorkerEditForm::Open(*host(), 0, Ref(), 15, QStringLiteral("OrderNewWorkerForm") + QString::number(Tag));
}

void TOrderForm::WorkerCard()
{
    // The card uses the performer held by the model, not the text of the box, so a name that the
    // model has not resolved to a performer opens nothing.
    if (!host() || !m_model->performer || !ctx().rights().ACCESS_EDITOR_WRK)
        return;
    ctx().CheckConnection();
    const bool free = fieldFree(WorkerName);
    TWorkerEditForm::Open(*host(), m_model->performer->id, free ? Ref() : WindowRef{}, free ? 15 : 0,
                          QStringLiteral("WorkerCardForm") + QString::number(Tag));
}

// Lets the user pick a performer and puts the choice into the window through a callback, without
// the exchange slots. By the time of the choice the window may be gone or locked, so the callback
// repeats the checks.
void TOrderForm::SelectWorker()
{
    if (!host() || !fieldFree(WorkerName))
        return;
    ctx().CheckConnection();
    QPointer<TOrderForm> self(this);
    TSelectWorkerForm::Open(*host(), QStringLiteral("SelectWorkerForm") + QString::number(Tag),
                            [self](const QString& name) {
                                if (!self || !self->m_model || name.isEmpty() || !self->fieldFree(self->WorkerName))
                                    return;
                                // Picking the performer already set changes nothing. Without this
                                // exit, clearPerformerBlock would wipe the data already entered
                                // for that performer.
                                if (name == self->m_model->record.WorkerName)
                                    return;
                                // The order matters: the former performer's data goes first, then
                                // the new name is added and selected, and only then does the
                                // change handler run for it.
                                self->clearPerformerBlock();
                                self->addAndSelect(List::Performers, name);
                                self->WorkerNameChange();
                            });
}

// Removes the performer with the contact and the trailer, from the widgets and from the record.
// The model, the services and the sums are refreshed only after the record is empty, so they are
// worked out without the performer.
void TOrderForm::ClearWorker()
{
    if (!fieldFree(WorkerName))
        return;
    OrderRecord& r = m_model->record;
    {
        OrderFilling f(m_filling);
        WorkerName->setCurrentIndex(-1);
        WorkerName->setToolTip({});
        // The whole list is dropped, not just the choice, because the contacts in it belong to the
        // performer being removed.
        AgentCombo->clear();
        AgentCombo->setToolTip({});
        TrailerLabel->clear();
    }
    r.WorkerName.clear();
    r.AgentCombo.clear();
    r.TrailerLabel.clear();
    clearPerformerBlock();
    DriverCombo->setToolTip({});
    // The model takes in the change first, then the services are loaded again, and the sums are
    // drawn last so that they show the result of both.
    m_model->PerformerChanged();
    ServicesPageUnit->LoadService();
    showMoney();
}

// Opens an empty contact card for the order's performer. A performer known to the model is needed,
// because the contact is stored under that performer's id.
void TOrderForm::NewAgent()
{
    if (!host() || !m_model->performer || !fieldFree(AgentCombo) || !ctx().rights().ACCESS_EDITOR_WRK)
        return;
    ctx().CheckConnection();
    // A verified performer's contacts are changed only by those who may.
    if (const Refusal r = ContactPersonStore(ctx()).MayAddTo(m_model->performer->id)) {
        // A Refusal that tests true carries the title and text to show; the card is then not
        // opened.
        ctx().messages().ShowInformation(r.title, r.html);
        return;
    }
    const QString performer = m_model->record.WorkerName;
    TAgentEditForm::Open(*host(), 0, m_model->performer->id, performer, Ref(), 42,
                         QStringLiteral("OrderNewAgentForm") + QString::number(Tag));
}

void TOrderForm::AgentCard()
{
    if (!host() || !m_model->performer || !ctx().rights().ACCESS_EDITOR_WRK)
        return;
    // A contact's name is looked up only among those of this performer, so equal names at other
    // performers do not interfere.
    const int id = OrderAgentId(ctx().db(), m_model->performer->id, AgentCombo->currentText());
    if (id == 0)
        return;
    ctx().CheckConnection();
    const bool free = fieldFree(AgentCombo);
    TAgentEditForm::Open(*host(), id, m_model->performer->id, m_model->record.WorkerName, free ? Ref() : WindowRef{},
                         free ? 42 : 0, QStringLiteral("AgentCardForm") + QString::number(Tag));
}

void TOrderForm::ClearAgent()
{
    if (!fieldFree(AgentCombo))
        return;
    {
        OrderFilling f(m_filling);
        // The box returns to its first entry, or to -1 when the list is empty, and the list itself
        // stays, since the performer has not changed. The record is emptied in either case.
        AgentCombo->setCurrentIndex(AgentCombo->count() > 0 ? 0 : -1);
    }
    m_model->record.AgentCombo.clear();
    AgentCombo->setToolTip({});
}

// ---- Vehicle and trailer -------------------------------------------------------------------------------------

void TOrderForm::NewTransport()
{
    if (!host() || !m_model->performer || !fieldFree(AutoCombo) || !ctx().rights().ACCESS_EDITOR_TRP)
        return;
    ctx().CheckConnection();
    TAutoEditForm::Open(*host(), {.id = 0,
                                  .baseName = QStringLiteral("OrderNewTransportForm") + QString::number(Tag),
                                  .wnd = Ref(),
                                  .prm = 22,
                                  .workerId = m_model->performer->id,
                                  .drivers = false,
                                  .buttonCaption = QStringLiteral("Новый транспорт (") + m_model->record.WorkerName +
                                                   QStringLiteral(")")});
}

// Opens the card of the vehicle shown in the box. The field need not be free; that only decides
// whether the card can answer.
void TOrderForm::TransportCard()
{
    if (!host() || !ctx().rights().ACCESS_EDITOR_TRP)
        return;
    const QString entry = AutoCombo->currentText();
    // The lookup goes in two steps: first among the vehicles of the performer, then with 0 in
    // place of the performer. With performer 7 and a vehicle that is not theirs, the first call
    // gives 0 and the second searches without the performer. This way the performer's own vehicle
    // wins over an equal entry elsewhere.
    int id = OrderVehicleId(ctx().db(), m_model->performer ? m_model->performer->id : 0, entry);
    if (id == 0)
        id = OrderVehicleId(ctx().db(), 0, entry);
    if (id == 0)
        return;
    ctx().CheckConnection();
    const bool free = fieldFree(AutoCombo);
    TAutoEditForm::Open(*host(), {.id = id,
                                  .baseName = QStringLiteral("TransportCardForm") + QString::number(Tag),
                                  .wnd = free ? Ref() : WindowRef{},
                                  .prm = free ? 22 : 0,
                                  .workerId = -1,
                                  .drivers = false,
                                  .buttonCaption = QStringLiteral("Редактирование транспорта: ") + entry});
}

void TOrderForm::SelectTransport()
{
    if (!host() || !fieldFree(AutoCombo))
        return;
    ctx().CheckConnection();
    // No callback is passed: the picker gets the window's reference and answers through it.
    TSelectTransportForm::Open(*host(), QStringLiteral("SelectTransportForm") + QString::number(Tag), Ref(), 0);
}

// Clears the vehicle together with its trailer, as a trailer does not stay without the vehicle.
// AutoComboChange comes last, so that it finds both already empty in the record.
void TOrderForm::ClearTransport()
{
    if (!fieldFree(AutoCombo))
        return;
    OrderRecord& r = m_model->record;
    {
        OrderFilling f(m_filling);
        AutoCombo->setCurrentIndex(-1);
        AutoCombo->setToolTip({});
        TrailerLabel->clear();
    }
    r.AutoCombo.clear();
    r.TrailerLabel.clear();
    AutoComboChange();
}

// Opens an empty trailer card. It differs from the other new cards in that its result comes
// through the deliver callback and not through Ref() with a code.
void TOrderForm::NewTrailer()
{
    if (!host() || !fieldFree(AutoCombo) || !ctx().rights().ACCESS_EDITOR_TLR)
        return;
    ctx().CheckConnection();
    QPointer<TOrderForm> self(this);
    TTrailerEditForm::OpenRequest r;
    r.baseName = QStringLiteral("OrderTrailerEditForm") + QString::number(Tag);
    // Only a weak pointer to the window is held, and the field is tested again, because the card
    // may be saved after the order window was closed or locked.
    r.deliver = [self](const QString& label) {
        if (self && self->m_model && self->fieldFree(self->AutoCombo))
            self->setTrailer(label, false);
    };
    TTrailerEditForm::Open(*host(), r);
}

void TOrderForm::TrailerCard()
{
    if (!host() || !ctx().rights().ACCESS_EDITOR_TLR)
        return;
    // The trailer is looked up by the label's full text; an empty or unknown one gives 0 and opens
    // nothing.
    const int id = OrderTrailerId(ctx().db(), TrailerLabel->text());
    if (id == 0)
        return;
    const bool free = fieldFree(AutoCombo);
    QPointer<TOrderForm> self(this);
    TTrailerEditForm::OpenRequest r;
    r.id = id;
    r.baseName = QStringLiteral("TrailerCardForm") + QString::number(Tag);
    // The caption leaves out the first two characters of the label, although the lookup above uses
    // the label whole.
    r.buttonCaption = QStringLiteral("Редактирование прицепа: ") + TrailerLabel->text().mid(2);
    // On a locked field deliver stays unset, so the card can be viewed and saved without changing
    // the trailer of this order.
    if (free)
        r.deliver = [self](const QString& label) {
            if (self && self->m_model && self->fieldFree(self->AutoCombo))
                self->setTrailer(label, false);
        };
    TTrailerEditForm::Open(*host(), r);
}

void TOrderForm::SelectTrailer()
{
    if (!host() || !fieldFree(AutoCombo))
        return;
    ctx().CheckConnection();
    TSelectTrailerForm::Open(*host(), {.baseName = QStringLiteral("SelectTrailerForm") + QString::number(Tag),
                                       .mode = 0,
                                       .wnd = Ref(),
                                       .autoId = 0,
                                       .vehicleCreatedHere = false});
}

// Clearing goes through setTrailer with an empty label, the same path that sets a trailer, so
// label and record are handled in one place.
void TOrderForm::ClearTrailer()
{
    if (!fieldFree(AutoCombo))
        return;
    setTrailer(QString(), false);
}

// ---- Driver ---------------------------------------------------------------------------------------------------------

void TOrderForm::NewDriver()
{
    if (!host() || AutoCombo->currentText().isEmpty() || !fieldFree(DriverCombo) || !ctx().rights().ACCESS_EDITOR_DRV)
        return;
    ctx().CheckConnection();
    const QString entry = AutoCombo->currentText();
    // The driver goes with the vehicle when it is the chosen performer's.
    const int vehicle = m_model->performer ? OrderVehicleId(ctx().db(), m_model->performer->id, entry) : 0;
    // The entry is split into make and number only for the button's caption.
    const VehicleEntry v = SplitOrderVehicle(entry);
    // A vehicle found for the performer, say with id 5, is passed as autoId 5. Without a
    // performer, or with a vehicle that is not theirs, vehicle is 0 and autoId becomes -1, so the
    // driver is linked to no vehicle.
    TDriverEditForm::Open(*host(), {.id = 0,
                                    .baseName = QStringLiteral("OrderNewDriverForm") + QString::number(Tag),
                                    .wnd = Ref(),
                                    .prm = 24,
                                    .autoId = vehicle > 0 ? vehicle : -1,
                                    .buttonCaption = QStringLiteral("Новый водитель (") + v.make + QStringLiteral(" ") +
                                                     v.number + QStringLiteral(")")});
}

void TOrderForm::DriverCard()
{
    if (!host() || !ctx().rights().ACCESS_EDITOR_DRV)
        return;
    const QString driver = DriverCombo->currentText();
    // The driver is found by the text of the box alone, regardless of vehicle and performer. The
    // autoId of -1 below passes no vehicle to the card.
    const int id = OrderDriverId(ctx().db(), driver);
    if (id == 0)
        return;
    ctx().CheckConnection();
    const bool free = fieldFree(DriverCombo);
    TDriverEditForm::Open(*host(), {.id = id,
                                    .baseName = QStringLiteral("DriverCardForm") + QString::number(Tag),
                                    .wnd = free ? Ref() : WindowRef{},
                                    .prm = free ? 24 : 0,
                                    .autoId = -1,
                                    .buttonCaption = QStringLiteral("Редактирование водителя: ") + driver});
}

void TOrderForm::SelectDriver()
{
    if (!host() || !fieldFree(DriverCombo))
        return;
    ctx().CheckConnection();
    TSelectDriverForm::OpenRequest r;
    r.baseName = QStringLiteral("SelectDriverForm") + QString::number(Tag);
    r.wnd = Ref();
    TSelectDriverForm::Open(*host(), r);
}

// Clears the driver while the vehicle stays. The box and the record are emptied twice, before and
// after AutoComboChange, and the second round must stay behind that call.
void TOrderForm::ClearDriver()
{
    if (!fieldFree(DriverCombo))
        return;
    {
        OrderFilling f(m_filling);
        DriverCombo->setCurrentIndex(-1);
    }
    m_model->record.DriverCombo.clear();
    // The vehicle is still chosen when this handler runs, so whatever driver it may leave behind
    // is removed by the block that follows.
    AutoComboChange();
    {
        OrderFilling f(m_filling);
        DriverCombo->setCurrentIndex(-1);
    }
    m_model->record.DriverCombo.clear();
    DriverCombo->setToolTip({});
    // The model learns of the change only after the final clearing, and the sums are drawn after
    // the model.
    m_model->DriverChanged();
    showMoney();
}

// ---- Addresses -----------------------------------------------------------------------------------------------

void TOrderForm::EnterAddress(int routeType)
{
    QLineEdit* field = routeType == 2 ? Unload : Load;
    if (!host() || !fieldFree(field))
        return;
    const bool stored = m_model->record.stored();
    QString caption = routeType == 2 ? QStringLiteral("Адрес разгрузки по заказу") : QStringLiteral("Адрес загрузки по заказу");
    // An order that is not stored has no number to show, so the caption then goes without one.
    if (stored)
        caption += QStringLiteral(" — ") + QString::number(m_model->record.ID);
    TKladrForm* dialog =
        TKladrForm::Open(*host(), routeType == 2 ? 2 : 1, caption, nullptr,
                         (routeType == 2 ? QStringLiteral("UnloadKladrForm") : QStringLiteral("LoadKladrForm")) + QString::number(Tag));
    if (!dialog)
        return;
    QPointer<TOrderForm> self(this);
    QPointer<QLineEdit> target(field);
    // The dialog outlives this method, so the window and the field are held as weak pointers and
    // tested again when the address arrives.
    dialog->Deliver = [self, target](const QString& address) {
        if (!self || !target || !self->fieldFree(target))
            return;
        // ";" parts the points of a route: it never comes in with an address.
        QString text = address;
        // An address "Казань; склад 2" becomes "Казань, склад 2" and so stays a single point.
        text.replace(QLatin1Char(';'), QLatin1Char(','));
        // The text is cut to the length that the field accepts from typing, so the emitted text
        // and the text in the field are the same.
        text = text.left(target->maxLength());
        target->setText(text);
        // setText does not emit textEdited, so the signal is sent by hand; otherwise the slots
        // that react to typing would not learn of the new address.
        Q_EMIT target->textEdited(text);
    };
    dialog->SetValues(field->text());
}

// ---- Payment documents --------------------------------------------------------------------------------------------

void TOrderForm::ShowInvoice()
{
    if (!AccountNumberLabel)
        return;
    const OrderWindowModel* m = m_model.get();
    // Links are shown only for a stored order that is neither a preorder nor a draft. In all other
    // cases the text stays empty, which hides the label below.
    const bool shown = m && m->record.stored() && !m->preorder() && !m->record.DraftMode;
    const QString html = shown ? InvoiceLinksHtml(ctx(), m->heading.clientInvoiceId, m->heading.workerInvoiceId, true)
                               : QString();
    AccountNumberLabel->setHTMLText(html);
    AccountNumberLabel->setVisible(!html.isEmpty());
    // The button's rule differs from that of the links: it does not ask about the draft mode, but
    // it does ask for the right. PDBtnClick tests the same conditions again.
    if (PDBtn)
        PDBtn->setVisible(m && m->record.stored() && !m->preorder() && ctx().rights().ACCESS_PD_CLT_LOG);
}

void TOrderForm::PDBtnClick()
{
    if (!host() || !m_model || !m_model->record.stored() || m_model->preorder() || !ctx().rights().ACCESS_PD_CLT_LOG)
        return;
    ctx().CheckConnection();
    TPDLogForm::OpenForOrder(*host(), m_model->record.ID, false);
}

// Acts on the link clicked in the label: "1" opens the client's document log, "2" the performer's,
// and "0" the entry of the performer's documents. A missing right or another anchor does nothing,
// so these values must agree with the links that InvoiceLinksHtml builds.
void TOrderForm::AccountNumberLabelAnchorClick(const QString& anchor)
{
    if (!host() || !m_model || !m_model->record.stored())
        return;
    const int order = m_model->record.ID;
    if (anchor == QStringLiteral("1") && ctx().rights().ACCESS_PD_CLT_LOG) {
        TPDLogForm::OpenForOrder(*host(), order, false);
    } else if (anchor == QStringLiteral("2") && ctx().rights().ACCESS_PD_WRK_LOG) {
        ctx().CheckConnection();
        TWorkerPDLogForm::OpenForOrder(*host(), order, true);
    } else if (anchor == QStringLiteral("0")) {
        OpenWorkerPayDocs();
    }
}

void TOrderForm::OpenWorkerPayDocs()
{
    // Documents handed over need someone who handed them over, so a performer must be named in the
    // record as well as the order being stored.
    if (!host() || !m_model || !m_model->record.stored() || m_model->record.WorkerName.isEmpty() ||
        !ctx().rights().ACCESS_PD_WRK)
        return;
    ctx().CheckConnection();
    // The documents the performer handed over, registered for the order;
    // its document links are drawn again once they are.
    QPointer<TOrderForm> self(this);
    // The callback holds the window weakly, because it can run after the order window was closed.
    TAddPayDocsForm::Open(*host(), m_model->record.ID, Tag, this, [self] {
        if (!self)
            return;
        self->PiecePaymentStored();
        self->RefreshInvoice();
    });
}

}  // namespace kv
