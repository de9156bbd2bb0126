/*
 * Issues powers of attorney for orders, either on the built-in М-2 workbook or on a client's Word
 * blank, and prints, shows or saves the result. CreateProxyDocument and SaveProxyForMail both
 * check the connection, fix the number through IssueProxyNumber, and only then look for a Word
 * blank and fill a document. The number lives in the Доверенность column of Заказы, which is also
 * where the next one is counted from. Because it is committed before a document exists, a failed
 * output leaves the order with its number. Cell positions in proxyBlank, the proxydoc constants
 * and ProxyBlankSource have to agree.
 */
#include "documents/ProxyDocument.h"

#include "documents/BlankDrawing.h"
#include "documents/DocRoutines.h"
#include "documents/OrderBlankDocument.h"
#include "documents/PDUnit.h"
#include "documents/SheetFit.h"
#include "platform/office/TextMeasurer.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace kv {

namespace {

using db::Query;
using office::Area;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

using blank::arial;
using blank::area;
using blank::box;

const QString kError = QStringLiteral("Ошибка");
// Handed to both ShowDocument and SaveIssuedDocument, so shown and mailed documents use the same
// folder name.
const QString kProxyFolder = QStringLiteral("Доверенности");

// The М-2 form: the counterfoil on top (number, dates, who received it),
// the power itself, the goods table and the signatures. Columns B to AA
// are narrow; the boxes that grow with their text are merged.
Workbook proxyBlank()
{
    using namespace proxydoc;
    // Rows and columns count from 1 here, and area takes first row, first column, last row, last
    // column.
    Workbook wb = Workbook::create(QStringLiteral("Доверенность"), arial(8));
    Sheet& s = wb.sheet(1);
    s.setColumnWidth(1, 1.57);
    // Equal narrow columns form a grid, so a box gets its width from the number of columns it
    // spans. Changing one width shifts boxes in all sections of the form.
    for (int c = 2; c <= 27; ++c)
        s.setColumnWidth(c, 3.6);
    const office::Font small = arial(8);
    const office::Font caption = arial(7);
    const office::Font bold = arial(9, true);

    // Captions of the counterfoil sit in rows 3 and 6. The boxes created with empty text under
    // them, in rows 4 and 7, are the ones filled later.
    box(s, area(3, 2, 3, 3), QStringLiteral("Номер"), caption);
    box(s, area(3, 4, 3, 6), QStringLiteral("Дата выдачи"), caption);
    box(s, area(3, 7, 3, 9), QStringLiteral("Срок действия"), caption);
    box(s, area(3, 13, 3, 27), QStringLiteral("Кому выдана доверенность"), caption);
    box(s, area(4, 2, 4, 3), {}, small);
    box(s, area(4, 4, 4, 6), {}, small);
    box(s, area(4, 7, 4, 9), {}, small);
    box(s, area(4, 13, 4, 27), {}, small);
    box(s, area(6, 2, 6, 8), QStringLiteral("Поставщик"), caption);
    box(s, area(6, 9, 6, 27), QStringLiteral("Номер и дата наряда (заменяющего наряд документа) или извещения"), caption);
    box(s, area(7, 2, 7, 8), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(7, 9, 7, 27), {}, small, HAlign::Left, VAlign::Top, true);

    box(s, area(12, 2, 12, 27), QStringLiteral("Типовая межотраслевая форма № М-2"), caption, HAlign::Right);
    box(s, area(14, 2, 14, 5), QStringLiteral("Организация"), small, HAlign::Left, VAlign::Top);
    box(s, area(14, 6, 14, 22), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(14, 23, 14, 24), QStringLiteral("по ОКПО"), small);
    box(s, area(14, 25, 14, 27), {}, small);
    // ProxyBlankSource repeats this caption with its position, row 17 and column 2. Moving or
    // rewording it means changing both places.
    box(s, area(17, 2, 17, 13), QStringLiteral("ДОВЕРЕННОСТЬ №"), bold, HAlign::Right);
    box(s, area(17, 14, 17, 17), {}, bold);
    box(s, area(19, 2, 19, 7), QStringLiteral("Дата выдачи:"), small);
    box(s, area(19, 8, 19, 20), {}, small);
    box(s, area(20, 2, 20, 7), QStringLiteral("Доверенность действительна по:"), small);
    box(s, area(20, 8, 20, 20), {}, small);
    box(s, area(21, 2, 21, 27), QStringLiteral("наименование потребителя и его адрес"), caption);
    box(s, area(22, 2, 22, 27), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(24, 2, 24, 27), QStringLiteral("наименование плательщика и его адрес"), caption);
    box(s, area(25, 2, 25, 27), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(28, 2, 28, 5), QStringLiteral("Счет №"), small);
    box(s, area(28, 6, 28, 27), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(31, 2, 31, 13), QStringLiteral("Доверенность выдана"), small);
    box(s, area(31, 14, 31, 15), {}, small);
    box(s, area(31, 16, 31, 27), {}, small);
    box(s, area(33, 2, 33, 5), QStringLiteral("Паспорт: серия"), small);
    box(s, area(33, 6, 33, 11), {}, small);
    box(s, area(33, 12, 33, 13), QStringLiteral("№"), small, HAlign::Right);
    box(s, area(33, 14, 33, 27), {}, small);
    box(s, area(34, 2, 34, 5), QStringLiteral("Кем выдан"), small);
    box(s, area(34, 6, 34, 27), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(35, 2, 35, 5), QStringLiteral("Дата выдачи"), small);
    box(s, area(35, 6, 35, 27), {}, small);
    box(s, area(37, 2, 37, 5), QStringLiteral("На получение от"), small);
    box(s, area(37, 6, 37, 27), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(38, 2, 38, 27), QStringLiteral("материальных ценностей по"), caption);
    box(s, area(39, 2, 39, 5), QStringLiteral("Основание"), small);
    box(s, area(39, 6, 39, 27), {}, small);
    // The basis gets a line to write on. BuildProxyDocument puts the order reference or the
    // contract there.
    s.range(area(39, 6, 39, 27)).setBorders(office::EdgeBottom);

    box(s, area(45, 2, 45, 2), QStringLiteral("№"), small, HAlign::Center);
    box(s, area(45, 3, 45, 17), QStringLiteral("Материальные ценности"), small, HAlign::Center);
    box(s, area(45, 18, 45, 20), QStringLiteral("Ед. изм."), small, HAlign::Center);
    box(s, area(45, 21, 45, 27), QStringLiteral("Количество (прописью)"), small, HAlign::Center);
    // One row of goods is enough: the order's whole cargo goes in as a single line numbered 1.
    box(s, area(47, 2, 47, 2), {}, small, HAlign::Center, VAlign::Top);
    box(s, area(47, 3, 47, 17), {}, small, HAlign::Left, VAlign::Top, true);
    box(s, area(47, 18, 47, 20), {}, small, HAlign::Center, VAlign::Top);
    box(s, area(47, 21, 47, 27), {}, small, HAlign::Left, VAlign::Top, true);
    // The grid is drawn over the whole block from row 45 to 47, so row 46, which has no box of its
    // own, is ruled too.
    s.range(area(45, 2, 47, 27)).setBorders(office::AllEdges);

    box(s, area(52, 2, 52, 27), QStringLiteral("Подпись лица, получившего доверенность ____________ удостоверяем."), small);
    box(s, area(53, 2, 53, 10), QStringLiteral("Руководитель"), small);
    box(s, area(53, 11, 53, 20), {}, small);
    box(s, area(57, 2, 57, 10), QStringLiteral("Главный бухгалтер"), small);
    box(s, area(57, 11, 57, 20), {}, small);
    // The line under each signature name spans ten columns from the mark's cell, the same width as
    // the boxes from column 11 to 20 above.
    for (const Cell c : {DirMark, BuhMark})
        s.range(area(c.row, c.col, c.row, c.col + 9)).setBorders(office::EdgeBottom);
    // The form is printed a page wide.
    office::PageSetup page;
    page.landscape = false;
    page.left = 28;
    page.right = 20;
    page.top = 28;
    page.bottom = 28;
    // One page across, with the number of pages down left open by the zero, so boxes that grow
    // lengthen the printout instead of shrinking it further.
    page.fitToPages = std::pair{1, 0};
    s.setPageSetup(page);
    return wb;
}

// The pair of a party's taxpayer numbers: ", ИНН a, КПП b" (or the whole
// value as the number when it has no "/").
QString taxPair(const QString& innKpp)
{
    // The result starts with a comma because it is appended straight to a name. Only the first
    // slash divides: "123/45" becomes ", ИНН 123, КПП 45", while "123" becomes ", ИНН 123".
    const qsizetype slash = innKpp.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(", ИНН ") + innKpp;
    return QStringLiteral(", ИНН ") + innKpp.left(slash) + QStringLiteral(", КПП ") + innKpp.mid(slash + 1);
}

// The text is taken by value and extended in place. An empty address adds nothing, so no comma is
// left hanging at the end.
QString withAddress(QString text, const QString& address)
{
    if (!address.isEmpty())
        text += QStringLiteral(", ") + address;
    return text;
}

// The account decides whether there is any text: without it the bank, БИК and correspondent
// account are dropped as well. Other empty parts are skipped one by one. Account 1, bank X and БИК
// 2 give "1,", a line break, then "в X, БИК 2".
QString bankText(const QString& account, const QString& bank, const QString& bik, const QString& corr)
{
    if (account.isEmpty())
        return {};
    QString t = account;
    if (!bank.isEmpty())
        t += QStringLiteral(",\nв ") + bank;
    if (!bik.isEmpty())
        t += QStringLiteral(", БИК ") + bik;
    if (!corr.isEmpty())
        t += QStringLiteral(", к/с ") + corr;
    return t;
}

// Finds the order's value for an information position by its code. If several positions share the
// code, the one with the lowest ID counts; an unknown code matches no row. Rows with empty text
// are passed over. An empty result stands for both "no row" and "nothing entered", so callers test
// only for emptiness.
QString infoValue(db::Database& db, int orderId, const QString& code)
{
    Query q(db);
    q.add(QStringLiteral("select ПозИнфо from Инфо where Заказ_ID=:ID"));
    q.add(QStringLiteral("and Позиция_ID=(select min(ID) from ИнфоПозиции where ИнфоКод=:Код)"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Код"), code).open();
    for (; !q.eof(); q.next())
        if (!q.str(QStringLiteral("ПозИнфо")).isEmpty())
            return q.str(QStringLiteral("ПозИнфо"));
    return {};
}

// Overwrites whatever number the order had, without looking for duplicates. That check belongs to
// IssueProxyNumber, which calls this inside its transaction.
void storeProxyNumber(db::Database& db, const ProxyRequest& r)
{
    Query q(db, QStringLiteral("update Заказы set Доверенность=:N where ID=:ID"));
    q.bind(QStringLiteral("N"), r.number).bind(QStringLiteral("ID"), r.orderId).exec();
}

// The request with the number it is issued under, stored in its order.
ProxyRequest issued(AppContext& ctx, const ProxyRequest& given)
{
    ProxyRequest r = given;
    // The numbering year comes from the application clock, not from the date written on the
    // document.
    r.number = IssueProxyNumber(ctx.db(), given, ctx.clock().now().date().year());
    // With offered at zero the number counts as settled: IssueProxyNumber would store it again as
    // it stands and not search for a free one.
    r.offered = 0;
    return r;
}

// The client's Word blank filled for the order; the number stored first.
office::WordDocument proxyWordDocument(AppContext& ctx, const ProxyRequest& r, const QString& blank)
{
    storeProxyNumber(ctx.db(), r);
    // Designated initializers must follow the order in which the fields are declared, so a new
    // field cannot be put just anywhere in this list.
    return FilledOrderBlank(ctx, {.blankFile = blank,
                                  .orderId = r.orderId,
                                  .docNum = QString::number(r.number),
                                  .docDate = r.date,
                                  .bestBefore = r.period});
}


}  // namespace

office::BlankSource ProxyBlankSource()
{
    using namespace proxydoc;
    office::BlankSource src;
    src.path = QStringLiteral("Доверенность_М2.xlsx");
    // The function itself is stored, not its result, so no workbook is built until someone calls
    // it.
    src.workbook = proxyBlank;
    const auto empty = [](Cell c) { return office::BlankCell{1, c, QString()}; };
    // The list names the cells that receive data, then the fixed caption. BuildProxyDocument
    // passes the same list to GrowFilledBoxes, so a newly filled cell has to be added here to have
    // its box grown.
    src.cells = {empty(Number),     empty(Date),       empty(Period),     empty(Driver),      empty(Supplier),
                 empty(OrderRef),   empty(Firm),       empty(Okpo),       empty(Number2),     empty(DateWords),
                 empty(PeriodWords), empty(Consumer),  empty(Payer),      empty(PayerBank),   empty(DriverPost),
                 empty(DriverName), empty(Passport1),  empty(Passport2),  empty(PassportIssuer), empty(PassportDate),
                 empty(Shipper),    empty(Basis),      empty(Line),       empty(Goods),       empty(Unit),
                 empty(Quantity),   empty(DirMark),    empty(BuhMark),
                 {1, {17, 2}, QStringLiteral("ДОВЕРЕННОСТЬ №")}};
    return src;
}

// Looks for a Word blank in the client's own folder under Бланки. An empty result tells the
// callers to use the М-2 form instead.
QString ProxyWordBlank(AppContext& ctx, int orderId, bool signedBlank)
{
    // The join drops an order that has no matching client. The folder is then derived from an
    // empty name.
    Query q(ctx.db(), QStringLiteral("select Организация from Заказы, Клиенты where Заказы.ID=:ID and Клиенты.ID=Клиент_ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    const QString folder =
        QStringLiteral("Клиенты/") + office::BlankLocator::counterpartFolder(q.eof() ? QString() : q.str(QStringLiteral("Организация"))) + u'/';
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    // A signed blank is preferred when asked for, but its absence is no error: the search goes on
    // to the plain Доверенность.doc.
    if (signedBlank) {
        const QString file = blanks.existing(folder + QStringLiteral("Доверенность") + QString::fromUtf8(office::BlankLocator::kSigned) +
                                             QStringLiteral(".doc"));
        if (!file.isEmpty())
            return file;
    }
    return blanks.existing(folder + QStringLiteral("Доверенность.doc"));
}

// Gives one more than the highest number among the firm's orders starting in the year, so
// numbering is separate for each firm and year. If the highest is 41, the result is 42. It
// reserves nothing: two callers can get the same number unless they are serialised as in
// IssueProxyNumber.
int NextProxyNumber(db::Database& db, int firmId, int year)
{
    Query q(db);
    q.add(QStringLiteral("select max(Доверенность) as N from Заказы"));
    q.add(QStringLiteral("where НачалоЗаказа>=:From and НачалоЗаказа<:To and Фирма_ID=:Firm"));
    // The range is half-open: for 2024 it runs from midnight on 1 January 2024 up to, but not
    // including, midnight on 1 January 2025. An order starting late on 31 December is therefore
    // still counted.
    q.bind(QStringLiteral("From"), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("To"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("Firm"), firmId).open();
    return (q.eof() ? 0 : q.integer(QStringLiteral("N"))) + 1;
}

// Settles the number and stores it in the order in one transaction, then returns the number
// actually used. It may differ from the requested one, so callers must go on with the returned
// value.
int IssueProxyNumber(db::Database& db, const ProxyRequest& r, int year)
{
    // Read committed matters after the wait below: the queries that follow must see the number the
    // previous issuer has just committed, which a snapshot taken at the start would hide.
    db::Transaction t(db, db::Isolation::ReadCommitted);
    // Issuers of one firm wait for each other here (the file database's
    // transaction holds the whole file already).
    Query lock(db, QStringLiteral("select ID from Фирмы where ID=:F") + db.dialect().forUpdate());
    // The selected value is not used; opening the query is what takes the row lock. It has to come
    // before the duplicate check, or two issuers could both find the same number free.
    lock.bind(QStringLiteral("F"), r.firmId).open();
    ProxyRequest stored = r;
    // Only a number left as it was offered is checked and replaced. One that differs from the
    // offer is stored as given, even if another order has it.
    if (r.offered > 0 && r.number == r.offered) {
        Query taken(db);
        taken.add(QStringLiteral("select count(*) as N from Заказы where Фирма_ID=:Firm and НачалоЗаказа>=:From and НачалоЗаказа<:To"));
        // The order itself is excluded, so issuing its document again under the same number does
        // not count as a clash.
        taken.add(QStringLiteral("and Доверенность=:Number and ID<>:ID"));
        taken.bind(QStringLiteral("Firm"), r.firmId)
            .bind(QStringLiteral("From"), QDateTime(QDate(year, 1, 1), QTime(0, 0)))
            .bind(QStringLiteral("To"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)))
            .bind(QStringLiteral("Number"), r.number)
            .bind(QStringLiteral("ID"), r.orderId)
            .open();
        // The replacement is above the refused number and above all numbers of the year. If 15 was
        // offered but is taken, and orders already reach 18, the result is max(16, 19) = 19.
        if (taken.integer(QStringLiteral("N")) > 0)
            stored.number = std::max(r.number + 1, NextProxyNumber(db, r.firmId, year));
    }
    // Stored before the commit releases the lock, so the next issuer already counts this number.
    storeProxyNumber(db, stored);
    t.commit();
    return stored.number;
}

// Returns false for an unknown order and leaves out untouched. The caller's earlier values then
// remain in it.
bool LoadProxyOrder(db::Database& db, int orderId, ProxyOrder& out)
{
    Query q(db, QStringLiteral("select НачалоЗаказа, ОкончаниеЗаказа, Фирма_ID, Доверенность from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return false;
    out.start = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
    out.end = q.dateTime(QStringLiteral("ОкончаниеЗаказа")).date();
    out.firmId = q.integer(QStringLiteral("Фирма_ID"));
    out.number = q.integer(QStringLiteral("Доверенность"));
    return true;
}

// Fills the М-2 form from the order, firm, client and information positions. The number in the
// request is taken as final. Several cells are written more than once, general values first and
// more specific ones later, so the order of the blocks decides what is printed. Growing the boxes
// comes last because it depends on the final texts.
office::Workbook BuildProxyDocument(AppContext& ctx, const ProxyRequest& r)
{
    using namespace proxydoc;
    db::Database& db = ctx.db();
    // The number goes into the order first: the journal of powers of
    // attorney finds it there.
    storeProxyNumber(db, r);

    Query head(db);
    head.add(QStringLiteral("select OrderNum, CltNum, Организация, CltContract, Клиент_ID from Заказы, Клиенты"));
    head.add(QStringLiteral("where Заказы.ID=:ID and Клиенты.ID=Клиент_ID"));
    head.bind(QStringLiteral("ID"), r.orderId).open();
    // The internal ID is the last resort, used when neither of the order's own numbers is
    // available.
    QString reference = QString::number(r.orderId);
    int contractType = 1;
    QString clientFolder = QString::fromLatin1(office::BlankLocator::kNoFolder);
    if (!head.eof()) {
        const QString cltNum = head.str(QStringLiteral("CltNum"));
        const QString orderNum = head.str(QStringLiteral("OrderNum"));
        // The client's number goes first unless the option silences it, then the order number.
        // With CltNum "A-7", OrderNum "120" and ID 5 the reference is "A-7", or "120" with the
        // option on, or "5" when both are empty.
        if (!cltNum.isEmpty() && !ctx.options().system.SilentClientOrderNumber)
            reference = cltNum;
        else if (!orderNum.isEmpty())
            reference = orderNum;
        contractType = head.integer(QStringLiteral("CltContract"));
        // Zero is read as type 1, since the value later selects the client's contract by its type.
        if (contractType == 0)
            contractType = 1;
        clientFolder = office::BlankLocator::counterpartFolder(head.str(QStringLiteral("Организация")));
    }

    ExtractData firm(ctx);
    firm.LoadData(r.firmId);

    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    const QString file =
        blanks.find({.blank = QStringLiteral("Доверенность_М2.xlsx"), .signedFirst = r.signedBlank, .client = clientFolder,
                     .firmId = firm.ID});
    // The lambda is run at once so that wb can be initialised inside a try block. A blank that
    // fails to open is reported as a DocumentError carrying the office message.
    Workbook wb = [&] {
        try {
            return Workbook::open(file);
        } catch (const office::OfficeError& e) {
            throw DocumentError(kError, QStringLiteral("Доверенность <b>не сформирована</b>:<br>%1").arg(e.message()));
        }
    }();
    Sheet& s = wb.sheet(1);
    s.setName(QStringLiteral("Доверенность № ") + QString::number(r.number));

    s.set(Number, double(r.number));
    s.set(Number2, double(r.number));
    // Dates are written as ready text, so they do not depend on the number format of the blank's
    // cells.
    s.set(Date, r.date.toString(QStringLiteral("dd.MM.yyyy")));
    s.set(Period, r.period.toString(QStringLiteral("dd.MM.yyyy")));
    s.set(DateWords, DateInWords(r.date));
    s.set(PeriodWords, DateInWords(r.period));
    // With showOrder off both cells keep what the blank holds, though the basis may still be
    // filled from a contract further down.
    if (r.showOrder) {
        s.set(OrderRef, QStringLiteral("Заказ № ") + reference);
        s.set(Basis, QStringLiteral("заказу № ") + reference);
    }
    s.set(Okpo, firm.OKPO);
    QString firmText = firm.FirmFullName;
    if (!firm.INN.isEmpty())
        firmText += QStringLiteral(", ИНН ") + firm.INN;
    if (!firm.KPP.isEmpty())
        firmText += QStringLiteral(", КПП ") + firm.KPP;
    s.set(Firm, withAddress(firmText, firm.Address));
    // A firm without a stored name for the signature leaves the blank's own text in place.
    if (!firm.DirMark.isEmpty())
        s.set(proxydoc::DirMark, firm.DirMark);
    if (!firm.BuhMark.isEmpty())
        s.set(proxydoc::BuhMark, firm.BuhMark);

    Query q(db);
    q.add(QStringLiteral("select Водитель, Паспорт, Клиенты.ID as КлтID, ПолноеНаим, Адрес, ИННКПП, РС, Банк, КС, БИК,"));
    q.add(QStringLiteral("Груз, Вес, Мест, Марка, Номер, ПрицепМарка, ПрицепНомер"));
    // An order without a trailer (or a driver, a vehicle) still gets the
    // rest of its power of attorney.
    q.add(QStringLiteral("from Заказы left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Прицепы on Прицепы.ID=Заказы.Прицеп_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), r.orderId).open();
    // The firm as consumer or payer. Its tax numbers come from the combined INNKPP value here,
    // while the heading above uses the separate INN and KPP.
    const QString ownText = withAddress(firm.FirmFullName + taxPair(firm.INNKPP), firm.Address);
    QString clientText = ownText;
    // Zero means no client was found, and the contract lookup below is then skipped.
    int clientId = 0;
    if (!q.eof()) {
        clientId = q.integer(QStringLiteral("КлтID"));
        const QString driver = q.str(QStringLiteral("Водитель"));
        // The vehicle row appears only on request and when the make or the number is known. The
        // trailer is added only if it has a number.
        if (r.showAuto && !(q.str(QStringLiteral("Марка")).isEmpty() && q.str(QStringLiteral("Номер")).isEmpty())) {
            QString vehicle = q.str(QStringLiteral("Марка")) + QStringLiteral(" ") + q.str(QStringLiteral("Номер"));
            if (!q.str(QStringLiteral("ПрицепНомер")).isEmpty())
                vehicle += QStringLiteral(", п/п ") + q.str(QStringLiteral("ПрицепМарка")) + QStringLiteral(" ") +
                           q.str(QStringLiteral("ПрицепНомер"));
            s.setRowHeight(VehicleRow, 18);
            s.set(VehicleRow, 5, QStringLiteral("Транспортное средство:"));
            s.cell({VehicleRow, 5}).setAlignment(HAlign::Right);
            // The label runs to the left over the empty cells of its row:
            // smaller when they do not hold it inside the page.
            double room = -2;
            // Adds up columns A to E in points. The sum starts at -2, which keeps a small margin.
            for (int c = 1; c <= 5; ++c)
                room += s.columnWidthPt(c);
            double size = s.font({VehicleRow, 5}).size.value_or(10);
            // Dividing by 0.9 means the label may take at most nine tenths of the room. With room
            // 100 and a width of 95 at size 10, 95 / 0.9 is about 106, so the size drops in half
            // steps; at 9 it is about 95 and fits. The loop ends at 6 even if the text is still
            // too wide.
            while (size > 6 && office::TextMeasurer::widthPt(s.text({VehicleRow, 5}), QStringLiteral("Arial"), size, false) / 0.9 > room)
                size -= 0.5;
            office::Font f;
            f.size = size;
            s.cell({VehicleRow, 5}).setFont(f);
            s.range(area(VehicleRow, 6, VehicleRow, 27)).merge().setBorders(office::EdgeBottom);
            s.set(VehicleRow, 6, vehicle);
        }
        s.set(proxydoc::Driver, QStringLiteral("водитель ") + driver);
        s.set(DriverPost, QStringLiteral("водитель"));
        s.set(DriverName, driver);
        // The client stands in as supplier and shipper until the information positions are read
        // below.
        s.set(Supplier, q.str(QStringLiteral("ПолноеНаим")));
        s.set(Shipper, q.str(QStringLiteral("ПолноеНаим")));
        clientText = withAddress(q.str(QStringLiteral("ПолноеНаим")) + taxPair(q.str(QStringLiteral("ИННКПП"))),
                                 q.str(QStringLiteral("Адрес")));
        // A consignee is first filled in as the firm. That text remains if the order has no $ГП$
        // value to replace it.
        s.set(Consumer, r.consumer == ProxyParty::Client ? clientText : ownText);
        s.set(Payer, r.payer == ProxyParty::Client ? clientText : ownText);
        s.set(PayerBank, r.payer == ProxyParty::Client
                             ? bankText(q.str(QStringLiteral("РС")), q.str(QStringLiteral("Банк")), q.str(QStringLiteral("БИК")),
                                        q.str(QStringLiteral("КС")))
                             : bankText(firm.BankAccount, firm.BankName, firm.BIK, firm.CorAccount));
        // The passport as typed: the first line holds the series and the
        // number parted by two blanks, the second the date, the third the
        // issuer.
        const QStringList lines = q.str(QStringLiteral("Паспорт")).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (!q.str(QStringLiteral("Паспорт")).isEmpty()) {
            // Text format keeps the leading zeros of a series or number such as 0012.
            s.cell(Passport1).setNumberFormat(QStringLiteral("@"));
            s.cell(Passport2).setNumberFormat(QStringLiteral("@"));
            const QString first = lines.value(0);
            // Two blanks in a row part the series from the number, so a single blank inside the
            // series is kept. "45 01  123456" has its gap at 5 and gives "45 01" and "123456".
            // Without a gap the whole line goes into the series box.
            const qsizetype gap = first.indexOf(QStringLiteral("  "));
            s.set(Passport1, gap < 0 ? first : first.left(gap));
            if (gap >= 0)
                s.set(Passport2, first.mid(gap + 2).left(20));
            // value() returns an empty string for a line that is not there, so a passport typed in
            // one line is still accepted.
            s.set(PassportIssuer, lines.value(2));
            s.set(PassportDate, lines.value(1));
        }
        s.set(Line, 1.0);
        s.set(Goods, q.str(QStringLiteral("Груз")));
        s.set(Unit, r.tonnage ? QStringLiteral("т") : QStringLiteral("мест"));
        // Must use the same flag as the unit above, or a weight would be printed as a count of
        // places.
        const QString amount = q.str(r.tonnage ? QStringLiteral("Вес") : QStringLiteral("Мест"));
        if (!amount.isEmpty())
            s.set(Quantity, amount + QStringLiteral(" (") + NumberInWords(amount) + QStringLiteral(")"));
    } else {
        // Without an order row the firm itself still stands as consumer and payer.
        s.set(Consumer, ownText);
        s.set(Payer, ownText);
    }

    // The order's information positions win over the client's name.
    const QString supplier = infoValue(db, r.orderId, QStringLiteral("$ПОСТАВЩИК$"));
    // Replaces both cells. The consignor is read afterwards and replaces only the shipper, so with
    // both present the two cells differ.
    if (!supplier.isEmpty()) {
        s.set(Supplier, supplier);
        s.set(Shipper, supplier);
    }
    const QString consignor = infoValue(db, r.orderId, QStringLiteral("$ГО$"));
    if (!consignor.isEmpty())
        s.set(Shipper, consignor);
    // The consignee is looked up only if one of the two roles needs it, and one value serves both.
    if (r.consumer == ProxyParty::Consignee || r.payer == ProxyParty::Consignee) {
        const QString consignee = infoValue(db, r.orderId, QStringLiteral("$ГП$"));
        if (!consignee.isEmpty()) {
            if (r.consumer == ProxyParty::Consignee)
                s.set(Consumer, consignee);
            if (r.payer == ProxyParty::Consignee)
                s.set(Payer, consignee);
        }
    }

    // The client's contract of this kind with the firm is the basis.
    if (clientId > 0) {
        Query c(db);
        c.add(QStringLiteral("select Договор, Literal, ДатаДоговора from Договоры"));
        c.add(QStringLiteral("where Клиент_ID=:C and Тип=:T and Фирма_ID=:F"));
        // Client, contract type and firm must all match. Only the first row found is used.
        c.bind(QStringLiteral("C"), clientId).bind(QStringLiteral("T"), contractType).bind(QStringLiteral("F"), r.firmId).open();
        if (!c.eof()) {
            const QString literal = c.str(QStringLiteral("Literal"));
            // Replaces the order reference set earlier as the basis. The Literal form of the
            // number is preferred, with Договор used when it is empty.
            s.set(Basis, QStringLiteral("Договор № ") + (literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal) +
                             QStringLiteral(" от ") + c.dateTime(QStringLiteral("ДатаДоговора")).toString(QStringLiteral("dd.MM.yyyy")));
        }
    }

    // Every box holds its text on paper.
    GrowFilledBoxes(wb, ProxyBlankSource().cells);
    return wb;
}

// Returns the file only when the document is shown; after printing the result is empty.
QString CreateProxyDocument(AppContext& ctx, const ProxyRequest& given, bool toPrint)
{
    ctx.CheckConnection();
    const ProxyRequest r = issued(ctx, given);
    const QString name = QStringLiteral("Доверенность № ") + QString::number(r.number);
    QString file;
    // A client with a Word blank of his own gets it instead of the form.
    const QString word = ProxyWordBlank(ctx, r.orderId, r.signedBlank);
    // Building the document is inside the try as well, so an office failure while filling the
    // blank is reported the same way as one during output.
    try {
        if (!word.isEmpty()) {
            const office::WordDocument doc = proxyWordDocument(ctx, r, word);
            if (toPrint)
                PrintDocument(ctx, doc, name, 1);
            else
                file = ShowDocument(ctx, doc, name, kProxyFolder);
        } else if (toPrint) {
            PrintDocument(ctx, BuildProxyDocument(ctx, r), name, 1);
        } else {
            file = ShowDocument(ctx, BuildProxyDocument(ctx, r), name, kProxyFolder);
        }
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Доверенность <b>не выведена</b>:<br>%1").arg(e.message()));
    }
    // Reached only after successful output, so a document that failed leaves no log entry.
    ctx.SaveToLog(QStringLiteral("Формирование доверенности № ") + QString::number(r.number));
    // The client's own blank, shown, comes to the front.
    if (!word.isEmpty() && !toPrint)
        ctx.opener().ActivateNextVisibleWindow();
    return file;
}

// Saves the document and gathers what the mail needs to know about it. The Word blank is looked
// for in its signed version whatever the request says, whereas the М-2 form follows signedBlank.
ProxyMail SaveProxyForMail(AppContext& ctx, const ProxyRequest& given)
{
    ctx.CheckConnection();
    const ProxyRequest r = issued(ctx, given);
    // A client with a Word blank of his own gets it instead of the form.
    const QString word = ProxyWordBlank(ctx, r.orderId, true);
    // Exactly one of the two gets a value. From here on doc tells which kind it is, both for the
    // word flag and for saving.
    std::optional<office::WordDocument> doc;
    std::optional<Workbook> wb;
    if (!word.isEmpty())
        doc.emplace(proxyWordDocument(ctx, r, word));
    else
        wb.emplace(BuildProxyDocument(ctx, r));
    ProxyMail m;
    m.word = doc.has_value();
    m.firmId = r.firmId;
    m.number = r.number;
    {
        Query q(ctx.db(), QStringLiteral("select Исполнитель_ID, Клиент_ID from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.orderId).open();
        // If the order is not found, both IDs keep the defaults of ProxyMail.
        if (!q.eof()) {
            m.performerId = q.integer(QStringLiteral("Исполнитель_ID"));
            m.clientId = q.integer(QStringLiteral("Клиент_ID"));
        }
    }
    // Kept in the user's folder of powers of attorney: as PDF, or the
    // document itself without a converter.
    const QString base = QString::number(r.number) + QStringLiteral(" - Доверенность");
    try {
        // The branches look alike but pass different document types, so the choice has to be made
        // around the whole call.
        m.file = doc ? SaveIssuedDocument(ctx, *doc, base, kProxyFolder) : SaveIssuedDocument(ctx, *wb, base, kProxyFolder);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kError, QStringLiteral("Доверенность <b>не сохранена</b>:<br>%1").arg(e.message()));
    }
    ctx.SaveToLog(QStringLiteral("Формирование доверенности № ") + QString::number(r.number));
    return m;
}

}  // namespace kv
