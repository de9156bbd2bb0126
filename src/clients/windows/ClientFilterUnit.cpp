/*
 * Lets the user narrow the clients by up to four conditions, each a tick box with a drop-down
 * beside it. Open fills the lists first and then puts the owner's last choices back, because those
 * choices are looked up in the lists. Both "Применить" and "Отменить фильтр" end in OKBtnClick,
 * which collects the boxes and lists into one ClientFilterState, passes it to the owner's callback
 * and closes the window. "Отмена" and Escape close it without calling back, so the owner's filter
 * stays as it was.
 */
#include "clients/windows/ClientFilterUnit.h"

#include "clients/Clients.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TClientFilterForm::TClientFilterForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Фильтр клиентов"));
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Builds one line of the grid and stores the new widgets through the two reference parameters,
    // which are the form's own fields. OKBtn is still null while the lines are built; the handler
    // below reads it only when the user picks an item, after the constructor has finished.
    auto row = [&](int r, const QString& caption, const char* boxName, const char* listName, QCheckBox*& box,
                   QComboBox*& list) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(boxName));
        list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(listName));
        grid->addWidget(box, r, 0);
        grid->addWidget(list, r, 1);
        QCheckBox* b = box;
        // The activated signal comes only from a user's choice, not from setCurrentIndex, so
        // LoadData and Restore can set the lists without ticking a box or moving the focus.
        QComboBox* l = list;
        // Choosing an item ticks the box and moves on to "Применить".
        connect(l, &QComboBox::activated, this, ui::Guard([this, b] {
            b->setChecked(true);
            // The focus moves a moment later, once the drop-down has finished handling the choice.
            // With OKBtn as the timer's context, the call is dropped if the button is destroyed
            // first.
            QTimer::singleShot(1, OKBtn, ui::Guard([this] { OKBtn->setFocus(); }));
        }));
    };
    row(0, QStringLiteral("Категория клиентов:"), "ClientGroupFilter", "ClientGroup", ClientGroupFilter, ClientGroup);
    row(1, QStringLiteral("Репутация клиентов:"), "ClientListFilter", "ClientList", ClientListFilter, ClientList);
    row(2, QStringLiteral("Менеджер:"), "ManagerFilter", "Manager", ManagerFilter, Manager);
    row(3, QStringLiteral("Расчет:"), "PaymentTypeFilter", "PaymentType", PaymentTypeFilter, PaymentType);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
    col->addStretch(1);
    // The state keeps the reputation as a list position, so this order matters: 0 is kWhiteList, 1
    // is kBlackList.
    ClientList->addItems({kWhiteList, kBlackList});
    ClientList->setCurrentIndex(-1);
    // Takes entries 0 to kPayTypeLastIndex from the start of PAY_TYPE, so a position in this list
    // is also the position in the cache, which State returns as payTypeIndex.
    PaymentType->addItems(ctx.caches().PAY_TYPE.mid(0, kPayTypeLastIndex + 1));
    PaymentType->setCurrentIndex(-1);

    auto* buttons = new QHBoxLayout;
    NoFilterBtn = new QPushButton(QStringLiteral("Отменить фильтр"), this);
    NoFilterBtn->setObjectName(QStringLiteral("NoFilterBtn"));
    OKBtn = new QPushButton(QStringLiteral("Применить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(NoFilterBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(NoFilterBtn, &QPushButton::clicked, this, ui::Guard([this] { NoFilterBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {400, 170});
}

TClientFilterForm* TClientFilterForm::Open(TChildWindowHost& host, const QString& baseName, int mode,
                                           const ClientFilterState& state, Apply apply)
{
    return OpenChildWindow<TClientFilterForm>(host, {.name = baseName},
                                              {.prepare =
                                                   [&](TClientFilterForm& w) {
                                                       // The lambda captures the parameters by reference,
                                                       // so it must run before Open returns. LoadData has
                                                       // to precede Restore: it clears the category and
                                                       // manager lists and resets them to no choice.
                                                       w.Mode = mode;
                                                       w.m_apply = std::move(apply);
                                                       w.LoadData();
                                                       w.Restore(state);
                                                   },
                                               .load = [](TClientFilterForm& w) { w.CancelBtn->setFocus(); }});
}

void TClientFilterForm::LoadData()
{
    ClientStore store(ctx());
    ClientGroup->clear();
    ClientGroup->addItems(store.Categories().names);
    ClientGroup->setCurrentIndex(-1);
    Manager->clear();
    // "(всем)" carries -1 as its data, which keeps it apart from the 0 that State returns when the
    // manager condition is off.
    Manager->addItem(QStringLiteral("(всем)"), -1);
    for (const UserItem& u : store.ActiveUsers())
        Manager->addItem(u.Name, u.ID);
    Manager->setCurrentIndex(-1);
}

void TClientFilterForm::Restore(const ClientFilterState& s)
{
    if (!s.groupCaption().isEmpty()) {
        // The category is found by its name. One that is no longer in the list gives -1: the box
        // is ticked over an empty choice, and State then reports the condition as off.
        ClientGroup->setCurrentIndex(ClientGroup->findText(s.group));
        ClientGroupFilter->setChecked(true);
    }
    if (!s.reputationCaption().isEmpty()) {
        ClientList->setCurrentIndex(s.reputation);
        ClientListFilter->setChecked(true);
    }
    if (!s.managerCaption().isEmpty()) {
        Manager->setCurrentIndex(Manager->findData(s.managerId));
        ManagerFilter->setChecked(true);
    }
    if (!s.payTypeCaption().isEmpty()) {
        PaymentType->setCurrentIndex(s.payTypeIndex);
        PaymentTypeFilter->setChecked(true);
    }
}

ClientFilterState TClientFilterForm::State() const
{
    ClientFilterState s;
    // A ticked box with nothing chosen does not count as a condition; the group is then left
    // empty.
    s.groupOn = ClientGroupFilter->isChecked() && ClientGroup->currentIndex() >= 0;
    s.group = s.groupOn ? ClientGroup->currentText() : QString();
    s.reputationOn = ClientListFilter->isChecked();
    s.reputation = ClientList->currentIndex();
    s.managerOn = ManagerFilter->isChecked() && Manager->currentIndex() >= 0;
    s.managerId = s.managerOn ? Manager->currentData().toInt() : 0;
    s.managerName = s.managerOn ? Manager->currentText() : QString();
    s.payTypeOn = PaymentTypeFilter->isChecked() && PaymentType->currentIndex() >= 0;
    s.payTypeIndex = s.payTypeOn ? PaymentType->currentIndex() : -1;
    s.payTypeName = s.payTypeOn ? PaymentType->currentText() : QString();
    return s;
}

void TClientFilterForm::OKBtnClick()
{
    // The state is read and handed over while the window and its widgets still exist; closing
    // comes last.
    const ClientFilterState s = State();
    if (m_apply)
        m_apply(s);
    CloseWindow();
}

void TClientFilterForm::NoFilterBtnClick()
{
    // Only the ticks are removed, the lists keep their choices. State builds every "On" flag from
    // its tick, so the owner receives a filter with all four conditions off.
    for (QCheckBox* b : {ClientGroupFilter, ClientListFilter, ManagerFilter, PaymentTypeFilter})
        b->setChecked(false);
    OKBtnClick();
}

void TClientFilterForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("klienty.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
