/*
 * Fills the envelope blank with a firm as sender and a performer as recipient, then prints or
 * shows it. BuildWorkerEnvelope finds and opens the blank, writes the cells and hands the workbook
 * over; WorkerEnvelope puts it out and logs the result. Office errors raised while opening or
 * putting out the blank leave as DocumentError with a message for the user.
 */
#include "documents/WorkerEnvelope.h"

#include "documents/Envelope.h"
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"

#include <optional>

namespace kv {

office::Workbook BuildWorkerEnvelope(AppContext& ctx, int firmId, int workerId, QString* name)
{
    namespace e = envelope;
    ExtractData firm(ctx);
    firm.LoadData(firmId);
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("Конверт.xls");
    request.firmId = firm.ID;
    // Held in an optional so that the workbook can be opened inside the try and still be used
    // after it.
    std::optional<office::Workbook> opened;
    try {
        opened.emplace(office::Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& err) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Не открылся бланк <b>Конверт</b>:<br>%1").arg(err.message()));
    }
    office::Sheet& s = opened->sheet(1);
    s.set(e::SenderName, firm.FirmFullName);
    const PostAddress from = SplitPostAddress(firm.PostAddress);
    s.set(e::SenderIndex, from.index);
    s.set(e::SenderAddress, from.address);

    db::Query q(ctx.db(), QStringLiteral("select Исполнитель, ИспПолнНаим, ИспПочтАдрес from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), workerId).open();
    if (name)
        *name = q.eof() ? QString() : q.str(QStringLiteral("Исполнитель"));
    const PostAddress to = SplitPostAddress(q.eof() ? QString() : q.str(QStringLiteral("ИспПочтАдрес")));
    s.set(e::RecipientName, q.eof() ? QString() : q.str(QStringLiteral("ИспПолнНаим")));
    s.set(e::RecipientIndex, to.index);
    // The recipient's index is written twice, with the address and in the separate index box.
    s.set(e::IndexBox, to.index);
    s.set(e::RecipientAddress, to.address);
    // Comes after all the cells are set, since the fitting depends on their texts.
    FitEnvelopeTexts(s);
    // The workbook is moved out of the optional; returning *opened plainly would ask for a copy.
    return std::move(*opened);
}

QString WorkerEnvelope(AppContext& ctx, int firmId, int workerId, bool toPrint)
{
    QString name;
    const office::Workbook wb = BuildWorkerEnvelope(ctx, firmId, workerId, &name);
    QString file;
    try {
        if (toPrint)
            PrintDocument(ctx, wb, QStringLiteral("Конверт"), 1);
        else
            file = ShowDocument(ctx, wb, QStringLiteral("Конверт"));
    } catch (const office::OfficeError& err) {
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Конверт <b>не выведен</b>:<br>%1").arg(err.message()));
    }
    // Reached only when the output raised no error, so a failed envelope leaves no such line in
    // the log.
    ctx.SaveToLog(QStringLiteral("Формирование конверта исполнителю ") + name);
    return file;
}

}  // namespace kv
