/*
 * Composes the order request that one own firm gives to another and shows it as a Word document.
 * The order is read from the database into a list of placeholder and value pairs, the blank is
 * found and opened, and the pairs and the route are filled into it. The requisites service of the
 * context is shared state that holds one firm at a time: the order's firm is loaded first and
 * everything needed from it is taken before the performing firm replaces it. Errors of the data
 * and of the office files surface as exceptions, which the entry point at the end turns into
 * messages.
 */
#include "documents/SubFirmRequest.h"

#include "documents/PerformerRequest.h"
#include "documents/RequestTexts.h"

#include "documents/PDUnit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/db/Query.h"
#include "platform/office/BlankLocator.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QDir>

namespace kv {

using db::Query;

namespace {

const QString kSignLine = QStringLiteral("_________________");

// Puts a phone list kept on several lines on one line. The pair "\r\n" has to be replaced before
// the single "\n", or a stray "\r" would stay before each comma.
QString phoneList(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    t.replace(u'\n', QStringLiteral(", "));
    return t;
}

// A route text as a list: each ";" and the one character after it make a
// new line.
QString routeLines(const QString& route)
{
    QString out;
    // "Москва; Тверь" becomes two lines without a leading space on the second, because the space
    // is skipped together with the semicolon. A semicolon at the very end leaves an empty last
    // line.
    for (qsizetype i = 0; i < route.size(); ++i) {
        if (route[i] == u';') {
            out += u'\n';
            ++i;
        } else {
            out += route[i];
        }
    }
    return out;
}

// Fifteen significant digits hide the rounding tail of a double: 12 * 2.45 * 2.6 prints as
// "76,44", and 12.0 as "12".
QString generalNumber(double v)
{
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// What both the placeholders and the document need of the order before anything else: its number
// and date, the firm giving the request and the firm performing it.
struct OrderHead {
    QString orderNum;
    QDateTime created;
    int firmId = 0, performerFirmId = 0;
};

// An order that is gone ends the work here with a DocumentError, so the code after it can rely on
// the order's firms being known.
OrderHead readHead(AppContext& ctx, int orderId)
{
    Query q(ctx.db(), QStringLiteral("select OrderNum, Создано, Фирма_ID, ФирмаИсп_ID from Заказы where ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Заказ <b>не найден</b>: возможно, он удален."));
    return {q.str(QStringLiteral("OrderNum")), q.dateTime(QStringLiteral("Создано")), q.integer(QStringLiteral("Фирма_ID")),
            q.integer(QStringLiteral("ФирмаИсп_ID"))};
}

}  // namespace

// Gathers the pairs in a fixed order, which matters in two ways: the firm texts depend on which
// firm is loaded at that moment, and a key may be put more than once, with the preferred value
// first. Values that are absent mostly become an empty text, so that the placeholder does not stay
// in the document.
QList<QPair<QString, QString>> SubFirmPlaceholders(AppContext& ctx, int orderId)
{
    db::Database& db = ctx.db();
    const OrderHead head = readHead(ctx, orderId);
    QList<QPair<QString, QString>> v;
    auto put = [&v](const QString& key, const QString& value) { v << QPair<QString, QString>{key, value}; };
    // This is a reference to the shared service, not a copy: after the second load further down
    // the same fields belong to the performing firm.
    ExtractData& firm = ctx.extractData();
    firm.LoadData(head.firmId);

    Query q(db);
    q.add(QStringLiteral("select Заказы.НачалоЗаказа, Заказы.ОкончаниеЗаказа, Заказы.StartTimeTo, Заказы.EndTimeTo,"));
    q.add(QStringLiteral("ИспКонтакты.ФИО as Агент, Оплата.Пробег as КМ, Заказы.Загрузка, Заказы.Разгрузка,"));
    q.add(QStringLiteral("Заказы.Груз, Заказы.Мест, Заказы.Вес, Заказы.Объем, Заказы.Комплектация, Заказы.Условия, Заказы.ТипЗагр,"));
    q.add(QStringLiteral("Заказы.ТипВыгр, Водители.DriverDoc, Заказчики.ФИО as Заказчик, Заказчики.Телефон as ЗаказчикТел,"));
    q.add(QStringLiteral("ТС.Наименование, Водители.Водитель, Водители.Телефон as ВодительТел, Водители.ИНН, Водители.ДР,"));
    q.add(QStringLiteral("Водители.Паспорт, Водители.Прописка, Авто.Длина, Авто.Ширина, Авто.Высота, Авто.MadeYear, Авто.DiagCard,"));
    q.add(QStringLiteral("Авто.DiagDate, Авто.Tach, Авто.Navi, Водители.DriveCat, Водители.DriveCatInfo, Авто.Марка, Авто.Номер,"));
    q.add(QStringLiteral("Заказы.Прицеп_ID, Пользователи.ФИО as Автор, Пользователи.UserContact, Пользователи.UserMail,"));
    q.add(QStringLiteral("Заказы.Заметки, Оплата.SubSum"));
    // The left joins keep the order's row when it has no driver, vehicle, payment or contact yet;
    // the columns of the absent table are then null. Only the first row of the result is read.
    q.add(QStringLiteral("from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID left join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    // Reads a column of the current row as text, or "" when the query gave no row, so that the
    // many lines below need no check of their own.
    auto col = [&q](const char* name) { return q.isEmpty() ? QString() : q.str(QString::fromUtf8(name)); };
    const QDateTime start = q.isEmpty() ? QDateTime() : q.dateTime(QStringLiteral("НачалоЗаказа"));
    const QDateTime end = q.isEmpty() ? QDateTime() : q.dateTime(QStringLiteral("ОкончаниеЗаказа"));
    // Without a valid beginning there is no period at all. With a beginning but a null end column,
    // the end is handed on as an empty text, and the null is checked before the column is read as
    // a date.
    const auto period = [&q](const QDateTime& from, const char* toColumn) {
        if (!from.isValid())
            return QString();
        const QDateTime to = q.isEmpty() || q.isNull(QString::fromUtf8(toColumn)) ? QDateTime() : q.dateTime(QString::fromUtf8(toColumn));
        return GetTruePeriodTime(from.toString(QStringLiteral("HH:mm")), to.isValid() ? to.toString(QStringLiteral("HH:mm")) : QString());
    };
    const QString dmy = QStringLiteral("dd.MM.yyyy");

    // An order without a number of its own is shown by its ID; the title and the log entry follow
    // the same rule in FilledSubFirmOrder.
    put(QStringLiteral("$НОМЕР$"), QStringLiteral("№ ") + (head.orderNum.isEmpty() ? QString::number(orderId) : head.orderNum));
    put(QStringLiteral("$ДАТА$"), head.created.isValid() ? head.created.toString(dmy) : QString());
    put(QStringLiteral("$ФИРМА$"), firm.FirmFullName);
    put(QStringLiteral("$ФИРМА_АДРЕС$"), firm.Address);
    put(QStringLiteral("$ФИРМА_ПОЧТ_АДРЕС$"), firm.PostAddress);
    put(QStringLiteral("$ФИРМА_ТЕЛ$"), GetShowPhone(firm.Phone));
    put(QStringLiteral("$ФИРМА_ВЛИЦЕ$"), u' ' + firm.ClientDirector);
    put(QStringLiteral("$ФИРМА_ОСНОВ$"), u' ' + firm.ClientBasis);
    // A firm with no signature text gets a blank line to sign on. The performing firm's signature
    // at the end follows the same rule.
    put(QStringLiteral("$ФИРМА_ПОДПИСЬ$"), firm.DirMark.isEmpty() ? kSignLine : firm.DirMark);
    // This request states no payment terms, so the placeholder is emptied, as are the payment kind
    // and the term in days further down.
    put(QStringLiteral("$УСЛ_ОПЛ$"), QString());
    put(QStringLiteral("$ПОГРУЗКА$"), routeLines(col("Загрузка")));
    put(QStringLiteral("$РАЗГРУЗКА$"), routeLines(col("Разгрузка")));
    put(QStringLiteral("$ДАТА_ПОГРУЗКИ$"), start.isValid() ? start.toString(dmy) : QString());
    put(QStringLiteral("$ВРЕМЯ_ПОГРУЗКИ$"), period(start, "StartTimeTo"));
    put(QStringLiteral("$ДАТА_РАЗГРУЗКИ$"), end.isValid() ? end.toString(dmy) : QString());
    put(QStringLiteral("$ВРЕМЯ_РАЗГРУЗКИ$"), period(end, "EndTimeTo"));
    put(QStringLiteral("$ЗАКАЗЧИК$"), col("Заказчик"));
    put(QStringLiteral("$ЗАКАЗЧИК_ТЕЛ$"), phoneList(col("ЗаказчикТел")));
    put(QStringLiteral("$МЕНЕДЖЕР$"), col("Автор"));
    put(QStringLiteral("$КОНТАКТЫ$"), col("UserContact"));
    put(QStringLiteral("$МЕНЕДЖЕР_EMAIL$"), col("UserMail"));
    put(QStringLiteral("$КОММЕНТАРИЙ$"), col("Заметки"));

    // The sum is the one stored for the subcontract, SubSum, not a price agreed with the client.
    const Money sum = q.isEmpty() ? Money() : q.money(QStringLiteral("SubSum"));
    QString vat;
    // Kind 1 is the payment with VAT, and the order's start picks the rate: at 20 percent a sum of
    // 12000 contains 12000 * 20 / 120 = 2000. For a firm marked WithoutNDS the note stays empty.
    // The mark is that of the order's firm, which must still be loaded here.
    if (!firm.WithoutNDS)
        vat = RequestMoneyTexts(ctx, sum, 1, start).vatNote;
    // Figures, words in brackets and the VAT note form one text. An amount that has no words
    // throws, which stops the whole request rather than printing a sum with wrong words.
    put(QStringLiteral("$СУММА$"), PlainAmount(sum) + QStringLiteral(" (") + AmountInWordsOrFail(ctx, sum) + u')' + vat);
    put(QStringLiteral("$РАСЧЕТ$"), QString());
    put(QStringLiteral("$СРОК_ДН$"), QString());
    const QList<QPair<const char*, const char*>> cargo = {
        {"$ГРУЗ$", "Груз"}, {"$МЕСТ$", "Мест"}, {"$ВЕС$", "Вес"}, {"$КУБ$", "Объем"}, {"$КОМПЛЕКТ$", "Комплектация"},
        {"$УСЛОВИЯ$", "Условия"}, {"$ТИП_ЗАГРУЗКИ$", "ТипЗагр"}, {"$ТИП_ВЫГРУЗКИ$", "ТипВыгр"}};
    // The cargo fields show a dash when empty, so that the reader sees that nothing was given; the
    // other order texts are simply left empty.
    for (const auto& [key, column] : cargo)
        put(QString::fromUtf8(key), col(column).isEmpty() ? QString(QChar(0x2014)) : col(column));
    put(QStringLiteral("$ТИП$"), col("Наименование"));
    put(QStringLiteral("$ВУ$"), col("DriverDoc"));
    put(QStringLiteral("$ВУ_КАТ$"), col("DriveCat") + u' ' + col("DriveCatInfo"));
    put(QStringLiteral("$ПРОПИСКА$"), col("Прописка"));
    put(QStringLiteral("$КМ$"), generalNumber(q.isEmpty() ? 0.0 : q.number(QStringLiteral("КМ"))) + QStringLiteral(" км"));
    put(QStringLiteral("$ВЫПУСК$"), col("MadeYear"));
    const QDateTime diag = q.isEmpty() || q.isNull(QStringLiteral("DiagDate")) ? QDateTime() : q.dateTime(QStringLiteral("DiagDate"));
    put(QStringLiteral("$ДК$"), col("DiagCard") + QStringLiteral(" до ") + (diag.isValid() ? diag.toString(dmy) : QString()));
    // With no row, the tachograph and the navigation both read as not installed.
    put(QStringLiteral("$ТАХ$"), !q.isEmpty() && q.boolean(QStringLiteral("Tach")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    put(QStringLiteral("$НАВ$"), !q.isEmpty() && q.boolean(QStringLiteral("Navi")) ? QStringLiteral("Установлен") : QStringLiteral("Нет"));
    put(QStringLiteral("$ВОДИТЕЛЬ$"), col("Водитель") + QStringLiteral(", ") + phoneList(col("ВодительТел")));
    put(QStringLiteral("$ВОДИТЕЛЬ_ФИО$"), col("Водитель"));
    put(QStringLiteral("$ВОДИТЕЛЬ_ТЕЛ$"), phoneList(col("ВодительТел")));
    put(QStringLiteral("$ВОДИТЕЛЬ_ИНН$"), col("ИНН"));
    const QDateTime born = q.isEmpty() || q.isNull(QStringLiteral("ДР")) ? QDateTime() : q.dateTime(QStringLiteral("ДР"));
    put(QStringLiteral("$ВОДИТЕЛЬ_ДР$"), born.isValid() ? born.toString(dmy) : QString());
    put(QStringLiteral("$ПАСПОРТ$"), PassportLine(col("Паспорт")));
    // A trailer is one of 2 and up (1 is the program's "none").
    QString trailer;
    const int trailerId = q.isEmpty() ? 0 : q.integer(QStringLiteral("Прицеп_ID"));
    if (trailerId >= 2) {
        Query t(db, QStringLiteral("select ПрицепМарка, ПрицепНомер from Прицепы where ID=:ID"));
        t.bind(QStringLiteral("ID"), trailerId).open();
        // A trailer ID whose row no longer exists leaves the text empty, and the vehicle is then
        // printed without a trailer.
        if (!t.isEmpty())
            trailer = t.str(QStringLiteral("ПрицепМарка")) + u' ' + t.str(QStringLiteral("ПрицепНомер"));
    }
    const QString vehicle = col("Марка") + u' ' + col("Номер");
    put(QStringLiteral("$ПРИЦЕП$"), trailer);
    // The trailer follows the vehicle after "п/п" in this one placeholder; $ТРАНСПОРТ$ carries the
    // vehicle alone and $ПРИЦЕП$ the trailer alone.
    put(QStringLiteral("$НОМЕР_ТС$"), trailer.isEmpty() ? vehicle : vehicle + QStringLiteral(", п/п ") + trailer);
    put(QStringLiteral("$ТРАНСПОРТ$"), vehicle);
    put(QStringLiteral("$АВТО_МАРКА$"), col("Марка"));
    put(QStringLiteral("$АВТО_НОМЕР$"), col("Номер"));
    QString size;
    const double l = q.isEmpty() ? 0 : q.number(QStringLiteral("Длина"));
    const double w = q.isEmpty() ? 0 : q.number(QStringLiteral("Ширина"));
    const double h = q.isEmpty() ? 0 : q.number(QStringLiteral("Высота"));
    // The length must differ from 0, while width and height only have to be filled in. When one of
    // these conditions fails, the whole text stays empty, as a volume could not be given.
    if (l != 0 && !col("Ширина").isEmpty() && !col("Высота").isEmpty())
        size = generalNumber(l) + QStringLiteral(" x ") + generalNumber(w) + QStringLiteral(" x ") + generalNumber(h) + QStringLiteral(" (") + generalNumber(l * w * h) +
               QStringLiteral(" м3)");
    put(QStringLiteral("$ГАБАРИТЫ$"), size);

    // The order's information positions; the order's contact where they
    // give none; no code without a value stays.
    Query info(db, QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID "
                                  "and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>'' order by Инфо.ID desc"));
    info.bind(QStringLiteral("ID"), orderId).open();
    // The placeholder names come from the database here: each position's code is the key and its
    // stored text the value. With the newest entry first, a code entered twice puts its latest
    // text ahead of the older one.
    for (; !info.eof(); info.next())
        put(info.str(QStringLiteral("ИнфоКод")), info.str(QStringLiteral("ПозИнфо")));
    // These come after the positions, so they only matter for a loading or unloading contact that
    // the positions did not supply. Moving them up would put the client's contact ahead of the one
    // entered for the point.
    put(QStringLiteral("$ПОГРУЗКА_ЛИЦО$"), col("Заказчик"));
    put(QStringLiteral("$РАЗГРУЗКА_ЛИЦО$"), col("Заказчик"));
    put(QStringLiteral("$ПОГРУЗКА_ТЕЛ$"), phoneList(col("ЗаказчикТел")));
    put(QStringLiteral("$РАЗГРУЗКА_ТЕЛ$"), phoneList(col("ЗаказчикТел")));
    Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
    // Every known code is put once more with an empty value, last of all, to clear those that
    // neither the order nor the fallback filled. An empty code is skipped, as it names no
    // placeholder.
    for (codes.open(); !codes.eof(); codes.next())
        if (!codes.str(QStringLiteral("ИнфоКод")).isEmpty())
            put(codes.str(QStringLiteral("ИнфоКод")), QString());

    // The requisites block is built from the firm the service holds at this moment, so it must be
    // taken before the next load.
    put(QStringLiteral("$ФИРМА_РЕКВИЗИТЫ$"), LoadedFirmRequisites(ctx));
    // From here on the service holds the performing firm, and it still does after the return; code
    // that needs the order's firm again has to load it again.
    firm.LoadData(head.performerFirmId);
    put(QStringLiteral("$ТК_ПОДПИСЬ$"), firm.DirMark.isEmpty() ? kSignLine : firm.DirMark);
    put(QStringLiteral("$ТК_РЕКВИЗИТЫ$"), LoadedFirmRequisites(ctx));
    return v;
}

// Builds the document without showing it. The number is handed back through numberText, which may
// be null when the caller does not need it.
office::WordDocument FilledSubFirmOrder(AppContext& ctx, int orderId, QString* numberText)
{
    const OrderHead head = readHead(ctx, orderId);
    const office::BlankLocator blanks(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки")));
    // The blank's name comes from the settings cache, with the standard worker's blank when none
    // is set. The extension is added at the search, so the name must be stored without it.
    const QString blank = ctx.caches().Blanks.WRK_BLANK.isEmpty() ? BlankKinds::kWorkerBlank : ctx.caches().Blanks.WRK_BLANK;
    office::WordDocument doc = office::WordDocument::open(blanks.find({.blank = blank + QStringLiteral(".docx"), .firmId = head.firmId}));
    // The route goes in as a separate argument, made by the performer's request, while all the
    // other texts come as pairs.
    FillRequestBlank(ctx, doc, PerformerRequestRoute(ctx, orderId), SubFirmPlaceholders(ctx, orderId));
    if (numberText)
        *numberText = head.orderNum.isEmpty() ? QString::number(orderId) : head.orderNum;
    return doc;
}

void SubFirmOrder(AppContext& ctx, int orderId)
{
    // This stands outside the try block, so an exception from it is not turned into a message
    // here.
    ctx.CheckConnection();
    try {
        QString number;
        const office::WordDocument doc = FilledSubFirmOrder(ctx, orderId, &number);
        ShowDocument(ctx, doc, QStringLiteral("Заявка фирме ") + number);
        // The log entry and the window switch follow the showing, so a request that failed to
        // build or to show is not logged as made.
        ctx.SaveToLog(QStringLiteral("Формирование заявки фирме № ") + number);
        ctx.opener().ActivateNextVisibleWindow();
    } catch (const DocumentError& e) {
        // A DocumentError brings its own title and text, such as the missing order; an office
        // error carries only a message and gets a general title and introduction. Other exceptions
        // pass on to the caller.
        ctx.messages().ShowInformation(e.title(), e.html());
    } catch (const office::OfficeError& e) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                       QStringLiteral("Не удалось сформировать заявку.<br>") + e.message());
    }
}

}  // namespace kv
