#include "documents/Envelope.h"

#include "documents/BlankDrawing.h"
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

using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kEnvelopeError = QStringLiteral("Ошибка");

// An envelope of the E65 size: the sender in the upper left, the recipient
// in the lower right, the index for the machines in the lower left.
Workbook envelopeBlank()
{
    using blank::arial;
    using blank::area;
    using blank::box;
    namespace e = envelope;
    Workbook wb = Workbook::create(QStringLiteral("Конверт"), arial(10));
    Sheet& s = wb.sheet(1);
    for (int c = 1; c <= 12; ++c)
        s.setColumnWidth(c, c == 1 ? 10 : 9);
    s.set(1, 1, QStringLiteral("От кого"));
    s.set(3, 1, QStringLiteral("Откуда"));
    s.set(6, 1, QStringLiteral("Индекс места отправления"));
    box(s, area(1, 2, 2, 6), {}, arial(10, true), HAlign::Left, VAlign::Top, true);
    box(s, area(3, 2, 5, 6), {}, arial(10), HAlign::Left, VAlign::Top, true);
    s.range(area(1, 2, 5, 6)).setBorders(office::EdgeBottom);
    s.cell(e::SenderIndex).setFont(arial(12, true));
    s.set(15, 7, QStringLiteral("Кому"));
    s.set(17, 7, QStringLiteral("Куда"));
    s.set(20, 7, QStringLiteral("Индекс места назначения"));
    box(s, area(15, 8, 16, 12), {}, arial(11, true), HAlign::Left, VAlign::Top, true);
    box(s, area(17, 8, 19, 12), {}, arial(11), HAlign::Left, VAlign::Top, true);
    s.range(area(15, 8, 19, 12)).setBorders(office::EdgeBottom);
    s.cell(e::RecipientIndex).setFont(arial(12, true));
    office::Font code;
    code.name = QStringLiteral("ZIPcode");
    code.size = 36;
    box(s, area(24, 1, 25, 4), {}, code, HAlign::Left, VAlign::Center);
    office::PageSetup page;
    page.landscape = true;
    page.fitToPages = std::make_pair(1, 1);
    s.setPageSetup(page);
    s.select({1, 1});
    return wb;
}

struct Recipient {
    QString name, fullName, address;
};

Recipient recipient(AppContext& ctx, EnvelopeTo to, int id)
{
    const bool client = to == EnvelopeTo::Client;
    db::Query q(ctx.db(), client ? QStringLiteral("select Организация as N, ПолноеНаим as F, ПочтАдрес as A from Клиенты where ID=:ID")
                                 : QStringLiteral("select Исполнитель as N, ИспПолнНаим as F, ИспПочтАдрес as A from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.eof())
        return {};
    return {q.str(QStringLiteral("N")), q.str(QStringLiteral("F")), q.str(QStringLiteral("A"))};
}

}  // namespace

office::BlankSource EnvelopeBlankSource()
{
    namespace e = envelope;
    office::BlankSource source;
    source.path = QStringLiteral("Конверт.xlsx");
    source.workbook = envelopeBlank;
    const auto empty = [](office::Cell c) { return office::BlankCell{1, c, QString()}; };
    source.cells = {{1, {1, 1}, QStringLiteral("От кого")},
                    {1, {15, 7}, QStringLiteral("Кому")},
                    empty(e::SenderName),
                    empty(e::SenderAddress),
                    empty(e::SenderIndex),
                    empty(e::RecipientName),
                    empty(e::RecipientAddress),
                    empty(e::RecipientIndex),
                    empty(e::RecipientCode)};
    return source;
}

QString EnvelopeIndex(const QString& address)
{
    const QString head = address.left(6);
    int i = 0;
    while (i < head.size() && head[i] == u' ')
        ++i;
    if (i < head.size() && (head[i] == u'+' || head[i] == u'-'))
        ++i;
    bool nonZero = false;
    for (; i < head.size() && head[i].isDigit(); ++i)
        nonZero = nonZero || head[i] != u'0';
    return nonZero ? head : QString();
}

QString EnvelopeAddress(const QString& address)
{
    if (address.size() >= 7) {
        const QChar seventh = address[6];
        if (seventh == u',' || seventh == u';' || seventh == u'.' || seventh == u' ')
            return address.mid(7, 255).trimmed();
    }
    return address;
}

Workbook BuildEnvelope(AppContext& ctx, EnvelopeTo to, int recipientId, int firmId, QString* name)
{
    namespace e = envelope;
    ExtractData sender(ctx);
    sender.LoadData(firmId);
    const office::BlankLocator blanks(ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = QStringLiteral("Конверт.xls");
    request.firmId = sender.ID;
    std::optional<Workbook> opened;
    try {
        opened.emplace(Workbook::open(blanks.find(request)));
    } catch (const office::OfficeError& err) {
        throw DocumentError(kEnvelopeError, QStringLiteral("Не открылся бланк <b>Конверт</b>:<br>%1").arg(err.message()));
    }
    Sheet& s = opened->sheet(1);
    s.set(e::SenderName, sender.FirmFullName);
    s.set(e::SenderIndex, EnvelopeIndex(sender.PostAddress));
    s.set(e::SenderAddress, EnvelopeAddress(sender.PostAddress));

    const Recipient r = recipient(ctx, to, recipientId);
    if (name)
        *name = r.name;
    s.set(e::RecipientName, r.fullName);
    const QString index = EnvelopeIndex(r.address);
    s.set(e::RecipientIndex, index);
    s.set(e::RecipientCode, index);
    s.set(e::RecipientAddress, EnvelopeAddress(r.address));
    return std::move(*opened);
}

QString CreateEnvelope(AppContext& ctx, EnvelopeTo to, int recipientId, int firmId, bool toPrint)
{
    QString name;
    const Workbook wb = BuildEnvelope(ctx, to, recipientId, firmId, &name);
    QString file;
    try {
        if (toPrint)
            PrintDocument(ctx, wb, QStringLiteral("Конверт"), 1);
        else
            file = ShowDocument(ctx, wb, QStringLiteral("Конверт"));
    } catch (const office::OfficeError& err) {
        throw DocumentError(kEnvelopeError, err.message());
    }
    ctx.SaveToLog((to == EnvelopeTo::Client ? QStringLiteral("Формирование конверта клиенту ")
                                            : QStringLiteral("Формирование конверта исполнителю ")) + name);
    return file;
}

}  // namespace kv
