// The client payment documents dialog: "Отправить @" (the documents just
// issued go to the program's mail composer), the help page on F1, and the
// focus moved to "Сформировать" after a choice in the lists.
#include "documents/windows/ClientPayDocsUnit.h"

#include "shell/windows/CatalogueForms.h"
#include "shell/windows/PayDocsMailer.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kv {

void TClientPayDocsForm::buildSending()
{
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { ReportBtn->setFocus(); }));
    // A choice made by the user (not one the loading makes).
    for (QComboBox* box : {Firm, Bank, NDSRule})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { Timer->start(); }));
    for (QComboBox* box : {ContractType, ClientBank}) {
        connect(box, &QComboBox::activated, this, ui::Guard([this] {
            if (!ClientGrid->SearchEdit->hasFocus())
                Timer->start();
        }));
    }
}

void TClientPayDocsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("platezhnye_dokumenty.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

void TClientPayDocsForm::sendIssued(const PayDocsIssueResult& result)
{
    const PayDocsMailer mailer = FindPayDocsMailer(host());
    if (!mailer)
        return;
    PayDocsMail mail;
    mail.client = true;
    mail.counterpartyId = ClientID();
    mail.firmId = FirmID();
    QStringList orders;
    for (int id : result.orders)
        orders << QString::number(id);
    mail.orderId = result.orders.value(0);
    mail.byOrders = orders.join(u',');
    for (const IssuedDocument& d : result.documents) {
        if (!d.file.isEmpty())
            mail.files << d.file;
    }
    mail.description = result.documentList;
    ui::RunGuarded([&] { mailer(mail); });
}

}  // namespace kv
