/*
 * Turns the current order of the orders journal into an opened export dialog. The command bound on
 * the desktop form checks the connection, takes the current order, asks OrderEdoDocument for the
 * ID of its document and opens TExportXMLForm on it. Without an order it ends silently; without a
 * document it shows a message.
 */
#include "edo/windows/EdoCommands.h"

#include "edo/windows/ExportXMLUnit.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

int OrderEdoDocument(AppContext& ctx, int orderId)
{
    db::Query q(ctx.db(), QStringLiteral("select Счет_ID, СФ_ID, Акт_ID, УПД_ID from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return 0;
    // The first nonzero column wins: with Акт_ID 7 and Счет_ID 3 the result is 7.
    for (const char* column : {"УПД_ID", "Акт_ID", "СФ_ID", "Счет_ID"})
        if (const int id = q.integer(QString::fromUtf8(column)); id != 0)
            return id;
    return 0;
}

void BindEdoCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::SendXMLDocBtn, [d] {
        d->CheckConnection();
        const qint64 order = JournalCurrentOrder(*d);
        if (order == 0)
            return;
        const int doc = OrderEdoDocument(d->ctx(), int(order));
        if (doc == 0) {
            d->ctx().messages().ShowInformation(QStringLiteral("Уведомление"),
                                                QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
            return;
        }
        TExportXMLForm::Open(d->Host(), doc, {}, d->Command(cmd::SendXMLDocBtn));
    });
}

}  // namespace kv
