#include "documents/windows/SubWorkerOrderUnit.h"

#include "documents/PDUnit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/TextLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

TPrintOrderConfirmForm::TPrintOrderConfirmForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintOrderConfirmForm"));
    auto* v = new QVBoxLayout(this);
    OrderNumLabel = new QLabel(QStringLiteral("№ документа:"), this);
    QFont bold = OrderNumLabel->font();
    bold.setBold(true);
    OrderNumLabel->setFont(bold);
    OrderNum = new QLineEdit(this);
    OrderNum->setObjectName(QStringLiteral("OrderNum"));
    ui::LimitToFormat(OrderNum, 50);
    OrderNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,50}")), OrderNum));
    WithoutNumber = new QCheckBox(QStringLiteral("Без номера"), this);
    WithoutNumber->setObjectName(QStringLiteral("WithoutNumber"));
    WithoutNumber->setChecked(true);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setFont(bold);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    v->addWidget(OrderNumLabel);
    v->addWidget(OrderNum);
    v->addWidget(WithoutNumber);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(WithoutNumber, &QCheckBox::toggled, this, [this] { WithoutNumberClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

void TPrintOrderConfirmForm::WithoutNumberClick()
{
    const bool shown = !WithoutNumber->isChecked();
    OrderNum->setVisible(shown);
    OrderNumLabel->setVisible(shown);
}

void TPrintOrderConfirmForm::OKBtnClick()
{
    if (OrderNum->text().isEmpty())
        return;
    accept();
}

void SubWorkerOrder(TChildWindowHost& host, QWidget* parent, int orderId, int stageId, int rowNum, bool signedBlank, bool toSend)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    SubRequest r{.orderId = orderId, .stageId = stageId, .rowNum = rowNum, .signedBlank = signedBlank, .toSend = toSend};
    const RequestMailer mailer = FindRequestMailer(&host);
    if (toSend && !mailer)
        return;
    SubRequestHeads h;
    try {
        h = ReadSubRequestHeads(ctx, orderId, stageId);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return;
    }
    const bool numberControl = ctx.options().system.EnableOrderNumberControl;
    if (numberControl) {
        TPrintOrderConfirmForm dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Печатная форма заявки Исполнителю"));
        const int next = NextSubRequestNumber(ctx, h.firmId, ctx.clock().today().year());
        if (h.storedNumber != 0) {
            dialog.OKBtn->setText(QStringLiteral("Продолжить"));
            dialog.WithoutNumber->setChecked(h.storedNumber == -1);
            // A request made without a number offers the next one when
            // the box is cleared.
            dialog.OrderNum->setText(QString::number(h.storedNumber == -1 ? next : h.storedNumber));
        } else {
            dialog.OKBtn->setText(QStringLiteral("Сформировать"));
            dialog.WithoutNumber->setChecked(false);
            dialog.OrderNum->setText(QString::number(next));
        }
        dialog.WithoutNumberClick();
        if (dialog.exec() != QDialog::Accepted)
            return;
        r.number = dialog.WithoutNumber->isChecked() ? -1 : dialog.OrderNum->text().toInt();
    } else {
        r.number = orderId;
    }
    StoreSubRequestNumber(ctx, orderId, r.number);
    const QString fileNumber = SubRequestFileNumber(r, h, numberControl);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        const office::WordDocument doc = FilledSubRequest(ctx, r, h, numberControl);
        if (toSend) {
            const QString file = SaveSubRequestPdf(ctx, doc, fileNumber);
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            mailer({h.workerId, h.firmId, file, fileNumber});
        } else {
            ShowDocument(ctx, doc, QStringLiteral("Заявка ") + fileNumber);
            ctx.SaveToLog(QStringLiteral("Формирование заявки субподрядчику № ") + fileNumber);
        }
    } catch (const office::OfficeError& e) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                       QStringLiteral("Не удалось сформировать заявку.<br>") + e.message().toHtmlEscaped());
    }
}

}  // namespace kv
