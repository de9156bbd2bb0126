/*
 * Builds the card for one additional service and moves its data between four text fields and the
 * store. Open loads the record, passes on the receiver's Wnd and Prm, fills the card through
 * LoadCard and sets the focus. Store builds a record from the fields, saves it and then hands over
 * "_update_", so that the window which asked for the card can refresh.
 */
#include "clients/windows/ServiceEditUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TServiceEditForm::TServiceEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новая услуга"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes a text field limited to its database column. Object names are plain Latin, but the
    // column names are Cyrillic in UTF-8 and must go through fromUtf8 to match.
    auto field = [this](const char* name, const char* column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToColumn(e, QStringLiteral("Услуги"), QString::fromUtf8(column));
        return e;
    };
    ServiceName = field("ServiceName", "Услуга");
    FullName = field("FullName", "ПолнНаимУсл");
    Unit = field("Unit", "ЕдИзмУсл");
    UnitCode = field("UnitCode", "КодУсл");
    form->addRow(new QLabel(QStringLiteral("Наименование услуги: <font color=\"#FF0000\">*</font>"), this), ServiceName);
    form->addRow(QStringLiteral("Полное наименование услуги:"), FullName);
    form->addRow(QStringLiteral("Единица измерения:"), Unit);
    form->addRow(QStringLiteral("Код:"), UnitCode);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    HelpPage = QStringLiteral("spetsialnye_tarify.html");
    ui::SetDesignedSize(this, {460, 200});
}

// A non-zero id that loads as a record with ID 0 was not found: no window opens and nullptr is
// returned. With id 0 the card starts from an empty record.
TServiceEditForm* TServiceEditForm::Open(TChildWindowHost& host, int id, WindowRef wnd, int prm)
{
    Service s;
    if (id != 0) {
        s = ServiceStore(host.app()).Load(id);
        if (s.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование услуги") : QStringLiteral("Новая услуга");
    return OpenChildWindow<TServiceEditForm>(
        host, {.name = QStringLiteral("ServiceEditForm"), .buttonCaption = id != 0 ? caption + QStringLiteral(": ") + s.Name : caption},
        {.prepare =
             [&](TServiceEditForm& w) {
                 // Set before the card can be saved, since Store hands its message over with Prm.
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.setWindowTitle(caption);
                 w.LoadCard(s);
             },
         .load =
             [id](TServiceEditForm& w) {
                 // An existing service starts on the OK button, a new one in the name that has to
                 // be typed.
                 if (id != 0)
                     w.OKBtn->setFocus();
                 else
                     w.ServiceName->setFocus();
             }});
}

void TServiceEditForm::LoadCard(const Service& s)
{
    ID = s.ID;
    SetMode(s.ID != 0 ? 1 : 0);
    ServiceName->setText(s.Name);
    FullName->setText(s.FullName);
    Unit->setText(s.Unit);
    UnitCode->setText(s.UnitCode);
}

Refusal TServiceEditForm::Store()
{
    // The values follow the member order of Service, so a change to that struct must be matched
    // here.
    Service s{ID, ServiceName->text(), FullName->text(), Unit->text(), UnitCode->text()};
    if (const Refusal r = m_store.Save(s))
        return r;
    // Taken back from the record after Save, so the card's next save uses the ID that Save left in
    // it. The message follows only a successful save; a refusal has already returned.
    ID = s.ID;
    HandOver(Prm, QStringLiteral("_update_"));
    return {};
}

}  // namespace kv
