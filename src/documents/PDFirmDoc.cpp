// The documents of an own firm for one amount: an order one own firm
// carried out for another, or an expense of an order. One line, the money
// of the client documents, a row in Платежи tied to the order or the
// expense (no order is linked), and the sheet put out. Also the client that
// stands for an own firm.
#include "documents/InWord.h"
#include "documents/PDUnit.h"
#include "documents/DocumentMoney.h"
#include "documents/VatInvoiceSheet.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"

#include <QFileInfo>

namespace kv {

using db::Query;

namespace {

const QString kFirmDocError = QStringLiteral("Ошибка");

}  // namespace

// Leaves the opened workbook in the caller's book. An OfficeError from the search or the opening
// becomes a DocumentError, so the caller sees one kind of failure for a blank that cannot be used.
// A plain blank in place of a signed one is no failure: it puts a notice into the result and the
// issue goes on.
void TPDForm::openBlank(const QString& blank, IssuedDocument& result, std::optional<office::Workbook>& book)
{
    // ProgramDir is joined with no separator, so it has to end with one for this to name a folder
    // inside it.
    const office::BlankLocator blanks(m_ctx.env().ProgramDir + QStringLiteral("Бланки"));
    office::BlankRequest request;
    request.blank = blank + QStringLiteral(".xls");
    request.signedFirst = !FileMark.isEmpty();
    request.firmId = Firm_ID;
    try {
        const QString blankFile = blanks.find(request);
        book.emplace(office::Workbook::open(blankFile));
        const QString signedMark = QString::fromUtf8(office::BlankLocator::kSigned);
        // A signed blank was asked for, but the search may come back with the plain one. The file
        // name tells which it was: without its extension it ends with the signed mark.
        if (request.signedFirst && !QFileInfo(blankFile).completeBaseName().endsWith(signedMark))
            result.notice = QStringLiteral("Бланк с подписью и печатью <b>%1%2</b> не найден: документ сформирован на "
                                           "обычном бланке <b>%1</b>.")
                                .arg(blank, signedMark);
    } catch (const office::OfficeError& e) {
        throw DocumentError(kFirmDocError, QStringLiteral("Не открылся бланк <b>%1</b>:<br>%2").arg(blank, e.message()));
    }
}

// Puts the stored values of a document over those on the form, so that issuing it again gives the
// same tax, payer and sum. The row has to match both the ID and the kind: the ID of a document of
// another kind counts as not found. The client, the bank and the number are not read here and stay
// as the caller set them.
void TPDForm::loadFirmDocument(int DocType)
{
    Query q(m_ctx.db(), QStringLiteral("select Налог, NDSRule, ПдрДок, СуммаДок, ByOrderID, ByExpenID, Плательщик_ID "
                                       "from Платежи where ID=:ID and ПлатДок=:Вид"));
    q.bind(QStringLiteral("ID"), AddCond.DocumentID).bind(QStringLiteral("Вид"), DocType).open();
    if (q.eof())
        throw DocumentError(kFirmDocError, QStringLiteral("Документ для повторного формирования <b>не найден</b>."));
    // A null tax leaves both WithoutNDS and NDS as they were. A negative one, stored as -1, means
    // no VAT and keeps the former NDS; 0 is a real rate of zero, so WithoutNDS becomes false.
    if (!q.isNull(QStringLiteral("Налог"))) {
        const int rate = q.integer(QStringLiteral("Налог"));
        WithoutNDS = rate < 0;
        if (rate >= 0)
            NDS = rate;
    }
    NDSRule = StoredNDSRule(q, NDSRule);
    UseDetails = q.boolean(QStringLiteral("ПдрДок"));
    ByOrderID = q.integer(QStringLiteral("ByOrderID"));
    ByExpenID = q.integer(QStringLiteral("ByExpenID"));
    PayFace_ID = q.integer(QStringLiteral("Плательщик_ID"));
    // The stored sum holds the VAT: on top of the amount entered under the
    // rule "on top".
    const Money stored = q.money(QStringLiteral("СуммаДок"));
    // DIR_DOC runs the amount through the VAT again, so a sum with VAT on top has to be brought
    // back first. With a rate of 20, a stored 120.00 becomes 100.00, and the VAT added later makes
    // it 120.00 again. Under any other rule, or without VAT, the stored sum is taken as it is.
    DirDocSum = NDSRule == NdsOnTop && !WithoutNDS ? AmountBeforeVatOnTop(stored, NDS) : stored;
}

// Needs the number, the postfix and the total in their final state, so it runs after the money is
// finished. It works inside the transaction opened by DIR_DOC and does not commit by itself.
void TPDForm::storeFirmDocument(PaymentDocument& doc)
{
    // This one flag decides both payment columns, which have to agree: the paid sum is the whole
    // total with today's date, or zero with a null date.
    const bool pay = marksPaid(doc.DocType);
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    Query ins(db);
    ins.add(QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Плательщик_ID,"));
    ins.add(QStringLiteral("НомерДок, Постфикс, ДатаДок, Налог, NDSRule, Фир_ID,"));
    ins.add(QStringLiteral("ContractType, ByOrderID, ByExpenID, ПдрДок, TarifMode, Bank_ID, PayerBank_ID,"));
    ins.add(QStringLiteral("СуммаДок, СуммаОплач, ДатаОплСч)"));
    ins.add(QStringLiteral("values (:ПлатДок, :Клиент_ID, :Плательщик_ID,"));
    ins.add(QStringLiteral(":НомерДок, :Постфикс, :ДатаДок, :Налог, :NDSRule, :Фир_ID,"));
    ins.add(QStringLiteral(":ContractType, :ByOrderID, :ByExpenID, :ПдрДок, :TarifMode, :Bank_ID, :PayerBank_ID,"));
    ins.add(QStringLiteral(":СуммаДок, :СуммаОплач, :ДатаОплСч)"));
    // The payer is kept for kind 4 alone and is 0 for the others. The tax is -1 without VAT, which
    // is the value loadFirmDocument reads back as WithoutNDS. The sum stored is the total, not the
    // amount entered, and loadFirmDocument relies on that too.
    ins.bind(QStringLiteral("ПлатДок"), doc.DocType)
        .bind(QStringLiteral("Клиент_ID"), Client_ID)
        .bind(QStringLiteral("Плательщик_ID"), doc.DocType == 4 ? PayFace_ID : 0)
        .bind(QStringLiteral("НомерДок"), doc.DocNum)
        .bind(QStringLiteral("Постфикс"), doc.Postfix)
        .bind(QStringLiteral("ДатаДок"), QDateTime(doc.DocDate, QTime(0, 0)))
        .bind(QStringLiteral("Налог"), WithoutNDS ? -1 : NDS)
        .bind(QStringLiteral("NDSRule"), NDSRule)
        .bind(QStringLiteral("Фир_ID"), Firm_ID)
        .bind(QStringLiteral("ContractType"), ContractType)
        .bind(QStringLiteral("ByOrderID"), ByOrderID)
        .bind(QStringLiteral("ByExpenID"), ByExpenID)
        .bind(QStringLiteral("ПдрДок"), d.GetBool(UseDetails))
        .bind(QStringLiteral("TarifMode"), d.GetBool(false))
        .bind(QStringLiteral("PayerBank_ID"), PayerBank_ID)
        .bind(QStringLiteral("СуммаДок"), doc.Total)
        .bind(QStringLiteral("СуммаОплач"), pay ? doc.Total : Money());
    // No bank chosen is stored as null, not as 0 or a negative ID.
    if (Bank_ID < 1)
        ins.bindNull(QStringLiteral("Bank_ID"));
    else
        ins.bind(QStringLiteral("Bank_ID"), Bank_ID);
    if (pay)
        ins.bind(QStringLiteral("ДатаОплСч"), QDateTime(m_ctx.clock().now().date(), QTime(0, 0)));
    else
        ins.bindNull(QStringLiteral("ДатаОплСч"));
    ins.exec();
    // The ID exists only after the insert; the notice below and the later steps of DIR_DOC take it
    // from the document.
    doc.ID = int(ins.lastInsertId());
    m_ctx.notices().post({QStringLiteral("Платежи"), doc.ID, Change::Kind::Created});
    m_ctx.SaveToLog(FirmDocumentNames(doc.DocType).logText + QString::number(doc.DocNum) + doc.Postfix);
}

// Issues a new document or forms a stored one again, as NewDoc says. A new one gets its number
// under the numbering lock and a row in the database; a repeated one takes its values from its row
// and writes no new one. Both then share the same path for the text, the money and the sheet.
// Database and office errors leave here as DocumentError.
IssuedDocument TPDForm::DIR_DOC(int DocType, int DocNum, const QString& Postfix, const QDate& DocDate)
{
    if (DocType < 1 || DocType > 4)
        throw DocumentError(kFirmDocError, QStringLiteral("Документы этого вида <b>пока не формируются</b>."));
    if (!DocDate.isValid())
        throw DocumentError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата документа</b>."));
    if (!NewDoc && AddCond.DocumentID == 0)
        throw DocumentError(kFirmDocError, QStringLiteral("Не указан <b>документ</b>, который нужно сформировать повторно."));
    if (NewDoc && Firm_ID <= 0)
        throw DocumentError(kFirmDocError, QStringLiteral("Не выбрана <b>фирма</b>."));
    // Checked for a repeated document as well, because loadFirmDocument does not restore the
    // client.
    if (Client_ID <= 0)
        throw DocumentError(kFirmDocError, QStringLiteral("Не выбран <b>клиент</b>."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const DocumentKindNames names = FirmDocumentNames(DocType);

    IssuedDocument result;
    PaymentDocument& doc = result.document;
    doc.DocType = DocType;
    doc.Postfix = Postfix;
    doc.DocDate = DocDate;

    try {
        // Has to come before the check of the sum and the choice of the buyer: it replaces
        // DirDocSum and PayFace_ID, which they use.
        if (!NewDoc)
            loadFirmDocument(DocType);
        // A zero sum passes; only a negative one is refused.
        if (DirDocSum < Money())
            throw DocumentError(kFirmDocError, QStringLiteral("Сумма документа <b>меньше нуля</b> (%1). Документ не сформирован.")
                                            .arg(MoneyTwoDecimals(DirDocSum)));
        // Only the kind of the transfer document shows another payer.
        m_buyer = DocType == 4 && PayFace_ID != 0 ? PayFace_ID : Client_ID;
        checkParties(DocType);

        // The blank first: without it nothing is stored.
        std::optional<office::Workbook> book;
        openBlank(ClientDocumentBlank(DocType, DocDate), result, book);

        // Issuing: one transaction that holds the numbering from its first
        // statement (as the documents over orders do).
        std::optional<db::Transaction> tx;
        // For a repeated document the transaction stays empty, the number is the one passed in,
        // and neither the store nor the commit below takes place.
        if (NewDoc) {
            tx.emplace(db, db::Isolation::ReadCommitted);
            LockNumbering(db);
            // A number of 0 or less asks for the next one of this kind, firm and year. A number
            // given by hand is checked together with its postfix. Both happen after LockNumbering,
            // since otherwise two workstations could settle on the same number.
            if (DocNum <= 0) {
                DocNum = NextDocNumber(db, DocType, Firm_ID, DocDate.year());
            } else if (DocNumberTaken(db, DocType, Firm_ID, DocDate.year(), DocNum, Postfix)) {
                throw DocumentError(QStringLiteral("Ошибка сохранения"),
                                    QStringLiteral("Документ с номером <b>%1%2</b> за %3 год <b>уже существует</b> в системе.")
                                        .arg(QString::number(DocNum), Postfix.toHtmlEscaped(),
                                             QString::number(DocDate.year())));
            }
        }
        // Filled here and not with the other fields above, because the number may have been
        // assigned just now.
        doc.DocNum = DocNum;
        doc.Prefix = firmPrefix(DocType);
        // Kind 2, the VAT invoice, goes without a contract reference.
        if (DocType != 2)
            doc.ContractReference = ContractReference({});

        // The subject: the expense's own name, the firm's service title, or
        // the line text of the one order. The firm's title stays as loaded.
        QString title = CurServiceTitle;
        // An expense takes precedence over UseDetails: its line is the expense's name, or the
        // service title if the expense is gone or its name is empty.
        if (ByExpenID != 0) {
            Query e(db, QStringLiteral("select ПолнРасход from Расходы where ID=:ID"));
            e.bind(QStringLiteral("ID"), ByExpenID).open();
            if (!e.eof() && !e.str(QStringLiteral("ПолнРасход")).isEmpty())
                title = e.str(QStringLiteral("ПолнРасход"));
        }
        QString text = title;
        // The left joins keep the order in the result even when it has no payment, vehicle, driver
        // or vehicle type; those fields are then empty. If the order itself is not found, the
        // template is still filled, from default data.
        if (ByExpenID == 0 && UseDetails) {
            ServiceStringData data;
            Query o(db);
            o.add(QStringLiteral("select Заказы.ID, Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.Загрузка, Заказы.Разгрузка,"));
            o.add(QStringLiteral("Заказы.Груз, Заказы.Экспедирование, Заказы.ОбщееВремя, Оплата.Пробег as КМ, Оплата.Тоннаж,"));
            o.add(QStringLiteral("Оплата.Кубометры, Авто.Марка, Авто.Номер, Водители.Водитель, ТС.Наименование"));
            o.add(QStringLiteral("from Заказы left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
            o.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
            o.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
            o.add(QStringLiteral("left join ТС on ТС.ID=Заказы.ТипТС_ID"));
            o.add(QStringLiteral("where Заказы.ID=:ID")).bind(QStringLiteral("ID"), ByOrderID).open();
            // One row is read, even if the join with Оплата yields several.
            if (!o.eof()) {
                data.OrderBeginDate = o.dateTime(QStringLiteral("НачалоЗаказа"));
                data.OrderEndDate = o.dateTime(QStringLiteral("ОкончаниеЗаказа"));
                data.Load = o.str(QStringLiteral("Загрузка"));
                data.Unload = o.str(QStringLiteral("Разгрузка"));
                data.AutoType = o.str(QStringLiteral("Наименование"));
                data.AutoName = o.str(QStringLiteral("Марка"));
                data.AutoNumber = o.str(QStringLiteral("Номер"));
                data.Driver = o.str(QStringLiteral("Водитель"));
                data.OrderID = o.integer(QStringLiteral("ID"));
                data.Gruz = o.str(QStringLiteral("Груз"));
                data.Freight = o.boolean(QStringLiteral("Экспедирование"));
                data.TotalTime = o.integer(QStringLiteral("ОбщееВремя"));
                data.Mileage = o.number(QStringLiteral("КМ"));
                data.Tonnage = o.number(QStringLiteral("Тоннаж"));
                data.Volume = o.number(QStringLiteral("Кубометры"));
            }
            // The invoice and the VAT invoice take the invoice's template,
            // the act and the transfer document the act's.
            GetServiceString(DocType == 1 || DocType == 2 ? 1 : 3, data);
            // GetServiceString leaves its result in a member, so the text is copied from there.
            text = ServiceString;
        }

        // One line of the whole amount, through the money of every client
        // document.
        DocumentLine line;
        line.kind = DocumentLine::Kind::Summary;
        line.text = text;
        line.quantityText = CurQuantity;
        line.unit = CurMeasureName;
        // A dash in either the quantity or the unit is enough to centre the line.
        line.centred = CurQuantity == u"—" || CurMeasureName == u"—";
        line.unitCode = CurMeasureCode;
        // The line goes in before the money is added. DirDocSum is the amount entered, so under
        // the rule "on top" the total comes out greater than it: 100.00 at a rate of 20 gives
        // 120.00.
        doc.lines << line;
        AddDocumentAmount(doc, DirDocSum, !WithoutNDS, 0);
        finishMoney(doc);
        // Tests the finished total, with VAT, against the largest sum that can be written in
        // words. It has to stand before wordAmounts and before anything is stored.
        if (doc.Total.kopecks() > TInWord::kMaxKopecks)
            throw DocumentError(kFirmDocError, QStringLiteral("Сумма документа <b>слишком велика</b>. Документ не сформирован."));
        wordAmounts(doc);

        // The row is stored first, then the sheet is filled, and the commit comes last. If filling
        // the sheet fails, the commit is not reached, so no number is used up by a document that
        // has no sheet.
        if (NewDoc)
            storeFirmDocument(doc);
        fillSheet(*book, doc);
        if (tx)
            tx->commit();
        result.issued = true;

        // Runs after the commit, so the numbering is not held while the sheet is put out.
        putOut(*book, doc, names, result);
    } catch (const db::DbError& e) {
        throw DocumentError(QStringLiteral("Ошибка сохранения"),
                            QStringLiteral("Документ <b>не сохранен</b>:<br>%1").arg(e.message().toHtmlEscaped()));
    } catch (const office::OfficeError& e) {
        throw DocumentError(kFirmDocError, QStringLiteral("Документ <b>не сформирован</b>:<br>%1").arg(e.message()));
    }
    return result;
}

// Sets Client_ID to the active client that has the firm's taxpayer number, and creates that client
// from the firm's details if there is none. The firm is loaded into the ExtractData shared through
// the context, so afterwards that object holds the data of FirmID.
void TPDForm::GetFirmAsClient(int FirmID)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    ExtractData& firm = m_ctx.extractData();
    firm.LoadData(FirmID);
    const QString inn = firm.INN.trimmed();
    // An empty number cannot identify anyone: the search would match clients whose own number is
    // empty.
    if (inn.isEmpty())
        throw DocumentError(kFirmDocError, QStringLiteral("У фирмы <b>%1</b> не указан <b>ИНН</b>: клиента для нее не найти и не "
                                                   "создать. Заполните реквизиты фирмы.")
                                        .arg(firm.Firm.toHtmlEscaped()));
    // The client whose taxpayer number is the firm's: alone or before its
    // КПП.
    const auto find = [&]() {
        // The like finds the candidates; the comparison keeps those whose
        // number is the firm's (a "_" or "%" in it matches itself only).
        Query q(db);
        // Inactive clients are passed over. If several active ones carry the number, the lowest ID
        // wins because of the order.
        q.add(QStringLiteral("select ID, ИННКПП from Клиенты where (ИННКПП=:ИНН or ИННКПП like :Начало) and Активно=:Да"));
        q.add(QStringLiteral("order by ID"));
        q.bind(QStringLiteral("ИНН"), inn)
            .bind(QStringLiteral("Начало"), inn + QStringLiteral("/%"))
            .bind(QStringLiteral("Да"), db.dialect().GetBool(true))
            .open();
        // For the number 123, both "123" and "123/45" match, while "1234/45" does not, because the
        // slash has to follow the number at once.
        for (; !q.eof(); q.next()) {
            const QString number = q.str(QStringLiteral("ИННКПП")).trimmed();
            if (number == inn || number.startsWith(inn + u'/'))
                return q.integer(QStringLiteral("ID"));
        }
        // 0 stands for no client found and makes the caller create one.
        return 0;
    };
    try {
        db::Transaction tx(db, db::Isolation::ReadCommitted);
        // One workstation at a time looks for the firm's client and makes
        // it: the firm's row is held until the client is stored, so a
        // second one waits and finds it.
        if (db.isServer()) {
            Query lock(db, QStringLiteral("select ID from Фирмы where ID=:ID") + db.dialect().forUpdate());
            lock.bind(QStringLiteral("ID"), FirmID).open();
        }
        // The search has to follow the lock: made earlier, it could miss a client that another
        // workstation was just storing.
        int id = find();
        if (id == 0) {
            const auto cut = [](const QString& s, int n) { return db::LeftText(s, n); };
            Query ins(db);
            ins.add(QStringLiteral("insert into Клиенты (Организация, ПолноеНаим, КлтТел, КлтФакс, EMAIL,"));
            ins.add(QStringLiteral("ИННКПП, ОГРН, ОКАТО, ОКПО, Адрес, ФактАдрес, ПочтАдрес,"));
            ins.add(QStringLiteral("РС, Банк, КС, БИК, ВЛице, НаОсновании, Подпись, БезНДС, Активно)"));
            ins.add(QStringLiteral("values (:Организация, :ПолноеНаим, :КлтТел, :КлтФакс, :EMAIL,"));
            ins.add(QStringLiteral(":ИННКПП, :ОГРН, :ОКАТО, :ОКПО, :Адрес, :ФактАдрес, :ПочтАдрес,"));
            ins.add(QStringLiteral(":РС, :Банк, :КС, :БИК, :ВЛице, :НаОсновании, :Подпись, :БезНДС, :Активно)"));
            // Joined in the form that find looks for: "123/45" with a КПП, plain "123" without
            // one. It is bound uncut, unlike the text fields around it, which are shortened to the
            // lengths given. Активно has to be true, or the next search would pass this client
            // over and create another.
            const QString kpp = firm.KPP.trimmed();
            ins.bind(QStringLiteral("Организация"), cut(firm.Firm, 200))
                .bind(QStringLiteral("ПолноеНаим"), cut(firm.FirmFullName, 255))
                .bind(QStringLiteral("КлтТел"), cut(firm.Phone, 50))
                .bind(QStringLiteral("КлтФакс"), cut(firm.Fax, 50))
                .bind(QStringLiteral("EMAIL"), cut(firm.EMail, 255))
                .bind(QStringLiteral("ИННКПП"), kpp.isEmpty() ? inn : inn + u'/' + kpp)
                .bind(QStringLiteral("ОГРН"), cut(firm.OGRN, 255))
                .bind(QStringLiteral("ОКАТО"), cut(firm.OKATO, 255))
                .bind(QStringLiteral("ОКПО"), cut(firm.OKPO, 255))
                .bind(QStringLiteral("Адрес"), cut(firm.Address, 255))
                .bind(QStringLiteral("ФактАдрес"), cut(firm.FaktAddress, 255))
                .bind(QStringLiteral("ПочтАдрес"), cut(firm.PostAddress, 255))
                .bind(QStringLiteral("РС"), cut(firm.BankAccount, 255))
                .bind(QStringLiteral("Банк"), cut(firm.BankName, 255))
                .bind(QStringLiteral("КС"), cut(firm.CorAccount, 255))
                .bind(QStringLiteral("БИК"), cut(firm.BIK, 255))
                .bind(QStringLiteral("ВЛице"), cut(firm.ClientDirector, 255))
                .bind(QStringLiteral("НаОсновании"), cut(firm.ClientBasis, 255))
                .bind(QStringLiteral("Подпись"), cut(firm.DirMark, 50))
                .bind(QStringLiteral("БезНДС"), db.dialect().GetBool(firm.WithoutNDS))
                .bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
            ins.exec();
            id = int(ins.lastInsertId());
            m_ctx.notices().post({QStringLiteral("Клиенты"), id, Change::Kind::Created});
        }
        tx.commit();
        // Set after the commit, so a failed save leaves the client chosen before in place.
        Client_ID = id;
    } catch (const db::DbError& e) {
        throw DocumentError(QStringLiteral("Ошибка сохранения"),
                            QStringLiteral("Клиент для фирмы <b>не сохранен</b>:<br>%1").arg(e.message().toHtmlEscaped()));
    }
}

}  // namespace kv
