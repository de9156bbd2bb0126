// "Оплатить по б/н" of the performer payment-document journal: the chosen
// invoices written as payment orders into a file for the bank's program,
// numbered once the file is saved, and then, when asked, marked paid.
#pragma once

#include "bank/PaymentOrders.h"

#include <functional>

class QWidget;

namespace kv {

class AppContext;
class TChildWindowHost;

// The file the user picks (empty: cancelled), given the proposed name.
using AskSaveFile = std::function<QString(const QString& proposed)>;
// The save dialog "Выберите папку для выгрузки данных из Kalvaro".
AskSaveFile PaymentOrderFileDialog(QWidget* parent);

// Runs the command; false when nothing was written (a refusal told to the
// user, or the save cancelled). *nextNumber becomes the next free number.
bool ExportPaymentOrders(AppContext& ctx, TChildWindowHost* host, const QList<bank::JournalInvoice>& selected,
                         const bank::PaymentOrderOptions& options, bool makePayment, const AskSaveFile& askFile,
                         QString* nextNumber = nullptr, const bank::PurposeTemplate& purpose = {});

}  // namespace kv
