#include "bank/windows/PaymentOrderExport.h"

#include "finance/PaymentBooking.h"
#include "finance/windows/FinanceCard.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"

#include <QFileDialog>
#include <QSaveFile>

#include <algorithm>

namespace kv {

AskSaveFile PaymentOrderFileDialog(QWidget* parent)
{
    return [parent](const QString& proposed) {
        QFileDialog dialog(parent, QStringLiteral("Выберите папку для выгрузки данных из Kalvaro"), proposed,
                           QStringLiteral("Текстовый файл (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
}

bool ExportPaymentOrders(AppContext& ctx, TChildWindowHost* host, const QList<bank::JournalInvoice>& selected,
                         const bank::PaymentOrderOptions& options, bool makePayment, const AskSaveFile& askFile,
                         QString* nextNumber, const bank::PurposeTemplate& purpose)
{
    if (selected.isEmpty())
        return false;
    bank::PaymentOrders orders(ctx);
    bank::PaymentOrderPlan plan;
    if (!RunBookingCommand(ctx, [&] { plan = orders.Plan(selected, options, purpose); }))
        return false;
    const QString path = askFile ? askFile(QStringLiteral("kv_to_bank.txt")) : QString();
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    const QByteArray bytes = bank::ExchangeFileBytes(bank::PaymentOrderLines(plan.file));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                       QStringLiteral("<b>Файл не сохранен</b>: %1").arg(file.errorString().toHtmlEscaped()));
        return false;
    }
    // The file is saved and its numbers stored in the invoices: the start
    // number moves on past them even when properties.ini cannot keep it, so
    // that the next run does not give them out again; the user is told.
    QString notKept;
    try {
        orders.Commit(plan, options, makePayment);
    } catch (const IniError& e) {
        notKept = e.message();
    }
    if (nextNumber)
        *nextNumber = QString::number(plan.nextNumber);
    ctx.messages().ShowInformation(QStringLiteral("Выполнено"),
                                   QStringLiteral("Количество платежных поручений:  <b>%1</b><br><br>Итого на сумму:  <b>%2%3</b>")
                                       .arg(plan.orders.size())
                                       .arg(MoneyToStr(plan.total), ctx.caches().Currency));
    if (!notKept.isEmpty())
        ctx.messages().ShowInformation(QStringLiteral("Ошибка сохранения"),
                                       QStringLiteral("<b>Номер следующего платежного поручения (%1) не сохранен</b>: %2")
                                           .arg(plan.nextNumber)
                                           .arg(notKept.toHtmlEscaped()));
    if (!makePayment)
        return true;
    // An invoice paid before is paid again (its date and its orders' dates
    // overwritten, its notices sent once more) only when the user says so,
    // as "Провести оплату" asks.
    const auto askAgain = [&ctx](const QString& number) {
        return ctx.messages().AskQuestion(QStringLiteral("Уже оплачен"),
                                          QStringLiteral("<b>Счет № %1 — уже оплачен</b>.<br><br><b>Провести оплату</b> повторно с указанной датой?")
                                              .arg(number.toHtmlEscaped()));
    };
    QList<int> pay, unasked;
    for (int id : plan.invoices) {
        const auto before = std::find_if(plan.paidBefore.cbegin(), plan.paidBefore.cend(),
                                         [id](const bank::JournalInvoice& j) { return j.id == id; });
        if (before == plan.paidBefore.cend())
            unasked << id;
        else if (!askAgain(before->number))
            continue;
        pay << id;
    }
    // An invoice found unpaid when the file was planned may have been paid
    // on another workstation since (while the file was chosen): the booking
    // passes it over, and it is asked about as one paid before is.
    QList<int> paidMeanwhile;
    const auto book = [&](const QList<int>& ids, const QList<int>& unaskedIds) {
        if (!ids.isEmpty())
            RunBookingCommand(ctx, [&] {
                PaymentBooking booking(ctx, BookSide::Worker);
                SendBookingNotices(host, booking.PayInvoices(ids, options.payDate, std::nullopt, unaskedIds, &paidMeanwhile));
            });
    };
    book(pay, unasked);
    QList<int> again;
    for (int id : std::as_const(paidMeanwhile)) {
        const auto chosen = std::find_if(selected.cbegin(), selected.cend(), [id](const bank::JournalInvoice& j) { return j.id == id; });
        if (askAgain(chosen != selected.cend() ? chosen->number : QString::number(id)))
            again << id;
    }
    book(again, {});
    return true;
}

}  // namespace kv
