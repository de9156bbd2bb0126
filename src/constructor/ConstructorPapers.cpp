// The value rules of the order's papers (documents, contracts, files), its
// times and route, the cards of its client and performer and the columns of
// catalogue rows.
#include "constructor/ConstructorValues.h"

#include "documents/DocRoutines.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"
#include "shell/ReferenceCaches.h"
#include "shell/Rights.h"
#include "shell/Session.h"
#include "shell/ValueHelpers.h"

#include <QRegularExpression>

#include <cmath>

namespace kv::constructor {

using db::Query;
using office::HAlign;
using office::Sheet;

namespace {

QString Utf(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString DayText(const QDateTime& t)
{
    // An invalid date gives an empty string, so a missing date shows as a blank cell.
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Hours are neither padded nor wrapped at a day: 65 minutes give "1:05" and 1505 give "25:05".
// Callers pass minutes that are not negative where they subtract, see code 216.
QString TimeText(int minutes)
{
    const int h = minutes / 60, m = minutes - 60 * h;
    return QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
}

// Cuts each point of a route at its first comma and keeps the separators: "A, street 1; B, street
// 2" becomes "A; B". A point without a comma is kept whole.
QString Places(const QString& points)
{
    const QString sep = QStringLiteral("; ");
    if (points.contains(sep)) {
        QStringList parts = points.split(sep);
        for (QString& p : parts)
            if (const qsizetype c = p.indexOf(u','); c >= 0)
                p.truncate(c);
        return parts.join(sep).trimmed();
    }
    if (const qsizetype c = points.indexOf(u','); c >= 0)
        return points.left(c);
    return points;
}

QString PassportLine(const QString& passport)
{
    // The pair \r\n stands first in the pattern so that it counts as one break; matched as two, it
    // would insert an empty line and shift the indexes used below.
    const QStringList lines = passport.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    // The third stored line is placed before the second. A line the text does not have reads as
    // empty, so short entries do not run past the list.
    QString out = line(0) + QStringLiteral(", выдан ") + line(2) + QStringLiteral(", ") + line(1);
    if (!line(3).isEmpty())
        out += QStringLiteral(", код подразделения ") + line(3);
    return out;
}

// The link column of a client or performer document code.
const char* DocumentLink(int code)
{
    // The number and the date of one document share a link column, hence the division by two: 103
    // and 104 both give index 1, "СФ_ID". Codes 109 and 110 lie between the two ranges and get
    // nullptr, which leaves them to the switch in WriteMoreValues.
    static const char* const client[] = {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"};
    static const char* const worker[] = {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"};
    if (code >= 101 && code <= 108)
        return client[(code - 101) / 2];
    if (code >= 111 && code <= 118)
        return worker[(code - 111) / 2];
    return nullptr;
}

// The order's contracts with the counterparty that match its firm and, when
// one is chosen, its contract kind, in the order of their IDs.
QList<int> MatchingContracts(RunData& data, int orderId, bool client, RunData::Found& found)
{
    Query& o = data.order(orderId);
    const int party = o.integer(client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"));
    const int firm = o.integer(client ? QStringLiteral("Фирма_ID") : QStringLiteral("ФирмаИсп_ID"));
    const int kind = o.integer(client ? QStringLiteral("CltContract") : QStringLiteral("WrkContract"));
    // Passing the party's column as the link lets RunData load the contracts of the counterparties
    // of the whole order set at once; later orders are served from the same table.
    found = data.rows(client ? QStringLiteral("Договоры") : QStringLiteral("ИспДоговоры"), client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исп_ID"),
                      client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"), party);
    // The result holds positions within found, not contract IDs, so it is of use only together
    // with that found.
    QList<int> out;
    for (int i = 0; i < found.size(); ++i) {
        Query& c = found.at(i);
        // A kind below 1 means that none is chosen on the order, and then contracts of every kind
        // pass. The firm has to match in either case.
        if (c.integer(QStringLiteral("Фирма_ID")) == firm && (kind < 1 || c.integer(QStringLiteral("Тип")) == kind))
            out << i;
    }
    return out;
}

}  // namespace

// Writes the value of one column for the order state.id into cell (y, col). The code is tried in
// turn as a document, a contract, a single field, a counterparty card and a catalogue column, and
// the first group that knows it returns. Many branches return without writing when the linked row
// is missing, so the cell then keeps what it had. Besides the sheet, the call can change state:
// tall, totals and profitability.
void WriteMoreValues(AppContext& ctx, RunData& data, RunState& state, Query& row, Sheet& s, int y, int col, int code, const QDate&)
{
    const office::Cell cell{y, col};
    const int id = state.id;
    // Texts go through this helper rather than straight to the sheet so that a line feed in the
    // value marks the row as tall.
    auto text = [&](const QString& v) {
        s.set(cell, v);
        if (v.contains(u'\n'))
            state.tall = true;
    };
    auto align = [&](HAlign h) { s.cell(cell).setAlignment(h); };
    auto format = [&](const char* f) { s.cell(cell).setNumberFormat(Utf(f)); };
    auto field = [&](const char* name) { return row.str(Utf(name)); };
    // A field without an entry in the rights counts as not viewable.
    auto view = [&](const char* key) {
        const FieldRight* r = ctx.rights().fieldPair(Utf(key));
        return r && r->View;
    };

    // Client and performer documents: number and date.
    if (const char* link = DocumentLink(code)) {
        const bool client = code <= 108;
        Query* doc = data.linked(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"), Utf(link), id);
        if (!doc)
            return;
        // The parity is taken from the start of the range: 113 - 111 = 2 is even and means a
        // number, 114 - 111 = 3 is odd and means a date.
        const bool number = (code - (client ? 101 : 111)) % 2 == 0;
        align(HAlign::Right);
        if (!number) {
            text(DayText(doc->dateTime(QStringLiteral("ДатаДок"))));
        } else if (client) {
            // The prefix of the firm and the document kind (1 invoice, 2
            // VAT invoice, 3 act, 4 transfer document); none for a firm the
            // table does not know.
            const int kind = (code - 101) / 2 + 1;
            // A document without a number of its own bears its postfix alone.
            const auto prefixes = ctx.caches().Firms.FirmPrefix.value(doc->integer(QStringLiteral("Фир_ID")));
            const int n = doc->integer(QStringLiteral("НомерДок"));
            // Kinds run from 1 to 4 and index the prefixes directly, so slot 0 is not used here.
            // The performer's documents below carry no prefix.
            text(prefixes[std::size_t(kind)] + DocumentNumberText(n, doc->str(QStringLiteral("Постфикс"))));
        } else {
            const int n = doc->integer(QStringLiteral("НомерДок"));
            text(DocumentNumberText(n, doc->str(QStringLiteral("Постфикс"))));
        }
        return;
    }

    if (code >= 121 && code <= 128) {
        // The numbers, dates and ends come in threes, client before performer, while the two
        // managers stand apart at 127 and 128. The kind therefore has to be settled for those two
        // before the remainder is used: 125 gives (125 - 121) % 3 + 1 = 2, the date of a
        // performer's contract.
        const bool client = code <= 123 || code == 127;
        RunData::Found f;
        const QList<int> match = MatchingContracts(data, id, client, f);
        const int kind = code == 127 || code == 128 ? 4 : (code - 121) % 3 + 1;  // 1 number, 2 date, 3 end, 4 manager
        if (kind == 3)
            align(HAlign::Right);
        // Handled before the check for an empty match, so without a contract the manager's cell is
        // written as empty text.
        if (kind == 4) {
            // The first user of the matching contracts, in the order of the
            // users' IDs.
            int best = 0;
            QString name;
            for (int i : match) {
                const int user = f.at(i).integer(QStringLiteral("User_ID"));
                // A contract whose user is not in the catalogue is passed over. For users 7, 3 and
                // 5 the name of 3 remains, whatever the order of the contracts.
                if (Query* u = data.catalogue(QStringLiteral("Пользователи"), user); u && (best == 0 || user < best)) {
                    best = user;
                    name = u->str(QStringLiteral("ФИО"));
                }
            }
            text(name);
            return;
        }
        if (match.isEmpty())
            return;
        // RunData reads its rows ordered by ID, so the first match is the contract with the lowest
        // ID.
        Query& c = f.at(match.first());
        if (kind == 1) {
            // A literal number wins over the numeric one. It is written as text, while the numeric
            // one goes in as a number.
            const QString literal = c.str(QStringLiteral("Literal"));
            if (!literal.isEmpty())
                text(literal);
            else
                s.set(cell, double(c.integer(QStringLiteral("Договор"))));
            align(HAlign::Right);
        } else if (kind == 2) {
            text(DayText(c.dateTime(QStringLiteral("ДатаДоговора"))));
            align(HAlign::Right);
        } else {
            // The dash stands for a contract without an end date; an order without a matching
            // contract has already returned and shows nothing.
            const QDateTime end = c.dateTime(QStringLiteral("Expiration"));
            text(end.isValid() ? DayText(end) : QStringLiteral("—"));
        }
        return;
    }

    switch (code) {
    case 109:
        if (Query* w = data.linked(QStringLiteral("Путевые"), QStringLiteral("ПутЛист"), id)) {
            align(HAlign::Right);
            text(w->str(QStringLiteral("НомерДок")) + QStringLiteral(" (") + DayText(w->dateTime(QStringLiteral("ДатаДок"))) + QStringLiteral(")"));
        }
        return;
    case 110:
        // Zero stands for no number and leaves the cell untouched.
        if (const int n = data.order(id).integer(QStringLiteral("Доверенность")); n != 0) {
            align(HAlign::Right);
            s.set(cell, double(n));
        }
        return;
    case 119:
    case 120:
        // The payment order is read from the invoice row, so an order without an invoice shows
        // none.
        if (Query* d = data.linked(code == 119 ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"),
                                   code == 119 ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID"), id))
            text(d->str(QStringLiteral("PaymentOrder")));
        return;
    case 130:
    case 131:
        if (Query* d = data.linked(code == 130 ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"),
                                   code == 130 ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID"), id)) {
            const int tax = d->integer(QStringLiteral("Налог"));
            // The value -1 marks a document without VAT and is spelled out; other values are
            // printed as a percentage, so 0 gives "0%".
            text(tax == -1 ? QStringLiteral("Без НДС") : QString::number(tax) + u'%');
        }
        return;
    case 129: {
        // One description a line; a line feed only after some text, so
        // that files without a description open no empty first line.
        QString files;
        // The column list is part of the key under which RunData keeps a table, so this narrow
        // read is held apart from a read with other columns. Заказ_ID has to stay in the list,
        // because the rows are grouped by it.
        const RunData::Found f = data.perOrder(QStringLiteral("Файлы"), id, QStringLiteral("ID, Заказ_ID, Описание"));
        for (int i = 0; i < f.size(); ++i) {
            if (!files.isEmpty())
                files += u'\n';
            files += f.at(i).str(QStringLiteral("Описание"));
        }
        text(files);
        // The alignment is set on the entire row, so the neighbouring cells also start level with
        // the first description.
        s.rows(y, y).setAlignment({}, office::VAlign::Top);
        return;
    }
    case 201:
        if (Query* t = data.linked(QStringLiteral("ТС"), QStringLiteral("ТипТС_ID"), id)) {
            text(TimeText(t->integer(QStringLiteral("Минимал"))));
            align(HAlign::Right);
        }
        return;
    case 207:
    case 206:
    case 208:
        align(HAlign::Right);
        s.set(cell, row.number(code == 207 ? QStringLiteral("Тоннаж") : code == 206 ? QStringLiteral("Пробег") : QStringLiteral("Кубометры")));
        return;
    case 202:
        if (Query* t = data.linked(QStringLiteral("ТС"), QStringLiteral("ТипТС_ID"), id)) {
            text(TimeText(t->integer(QStringLiteral("ВремяПодачи"))));
            align(HAlign::Right);
        }
        return;
    // The fixed hour shown here is the same 60 minutes that code 205 adds to the total time.
    case 203: text(row.boolean(QStringLiteral("Экспедирование")) ? QStringLiteral("1:00") : QString()); return;
    case 204:
        if (const int m = row.integer(QStringLiteral("ДопПодача")); m != 0)
            text(TimeText(m));
        return;
    case 205:
        // With a total of 200 minutes and forwarding switched on this is 260 minutes, shown as
        // "4:20".
        text(TimeText(row.integer(QStringLiteral("ОбщееВремя")) + (row.boolean(QStringLiteral("Экспедирование")) ? 60 : 0)));
        align(HAlign::Right);
        return;
    case 216: {
        Query* t = data.linked(QStringLiteral("ТС"), QStringLiteral("ТипТС_ID"), id);
        // An order whose vehicle type is not found has no supply time to subtract.
        const int supply = t ? t->integer(QStringLiteral("ВремяПодачи")) : 0;
        // Both supply times come off the total: 300 - 30 - 60 = 210 minutes, "3:30". The floor at
        // zero keeps a short order from passing a negative number to TimeText, so 50 - 0 - 60
        // gives "0:00".
        text(TimeText(std::max(0, row.integer(QStringLiteral("ОбщееВремя")) - row.integer(QStringLiteral("ДопПодача")) - supply)));
        align(HAlign::Right);
        return;
    }
    case 209:
    case 219:
        text(DayText(row.dateTime(code == 209 ? QStringLiteral("НачалоЗаказа") : QStringLiteral("ОкончаниеЗаказа"))));
        align(HAlign::Right);
        return;
    case 210: text(field("Загрузка") + QStringLiteral("—") + field("Разгрузка")); return;
    case 215:
        // The text format is set so that a client's number made of digits is treated as text
        // rather than as an amount.
        format("@");
        text(field("CltNum"));
        align(HAlign::Right);
        return;
    case 224: text(Places(field("Загрузка"))); return;
    case 225: text(Places(field("Разгрузка"))); return;
    case 226:
    case 227: {
        const QDateTime t = row.dateTime(code == 226 ? QStringLiteral("НачалоЗаказа") : QStringLiteral("ОкончаниеЗаказа"));
        text(t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString());
        align(HAlign::Right);
        return;
    }
    case 228: text(GetShortName(field("Водитель"))); return;
    case 229: s.set(cell, double(state.counter)); return;
    case 230: text(field("Агент")); return;
    case 231:
        align(HAlign::Left);
        text(field("АгентТел"));
        return;
    case 234: {
        // Without the right the column's running sum is left alone too, so no total can reveal the
        // hidden figure.
        if (!view("FIELD_PROFITABILITY"))
            return;
        // To the whole percent, worked out from the amounts in kopecks: a
        // half goes to the even one (545 of 1000 is 54 %).
        const qint64 p = ShareHalfEven(row.money(QStringLiteral("СуммаПрибыли")), row.money(QStringLiteral("Сумма")), 100);
        text(QString::number(p) + u'%');
        // The sum is built from percentages already rounded, in step with what the cells show.
        state.profitability[col] += p;
        return;
    }
    case 212: {
        Query* c = data.linked(QStringLiteral("Клиенты"), QStringLiteral("Клиент_ID"), id);
        // Two steps: the order's client, then the user named by that client's Manager_ID. The dash
        // appears when either is missing.
        Query* u = c ? data.catalogue(QStringLiteral("Пользователи"), c->integer(QStringLiteral("Manager_ID"))) : nullptr;
        text(u ? u->str(QStringLiteral("ФИО")) : QStringLiteral("—"));
        return;
    }
    case 213:
        if (!row.isNull(QStringLiteral("Состояние_ID")))
            if (Query* st = data.catalogue(QStringLiteral("Состояния"), row.integer(QStringLiteral("Состояние_ID"))))
                text(st->str(QStringLiteral("Состояние")));
        return;
    case 214:
        text(data.order(id).boolean(QStringLiteral("Межгород")) ? QStringLiteral("Фиксированная ставка") : QStringLiteral("Расчет по тарифам"));
        return;
    case 217:
        // No department on the order leaves the cell as it is; a department ID without a catalogue
        // row gives the dash.
        if (!row.isNull(QStringLiteral("Отдел_ID"))) {
            Query* d = data.catalogue(QStringLiteral("Отделы"), row.integer(QStringLiteral("Отдел_ID")));
            text(d ? d->str(QStringLiteral("Отдел")) : QStringLiteral("—"));
        }
        return;
    case 218: {
        Query& o = data.order(id);
        const bool fixed = o.boolean(QStringLiteral("Межгород"));
        // Тариф_ID points into one of two catalogues and the flag Межгород decides which, so the
        // ID must not be looked up without the flag.
        Query* t = data.catalogue(fixed ? QStringLiteral("ФиксТарифы") : QStringLiteral("Тарифы"), o.integer(QStringLiteral("Тариф_ID")));
        text(t ? t->str(fixed ? QStringLiteral("ФиксТариф") : QStringLiteral("Тариф")) : QString());
        return;
    }
    case 232:
        // With contacts hidden the address is not even read, and the cell is left untouched.
        if (!ctx.session().HideContacts) {
            Query* c = data.linked(QStringLiteral("Заказчики"), QStringLiteral("Заказчик_ID"), id);
            text(c ? c->str(QStringLiteral("ContactMail")) : QString());
        }
        return;
    case 233: {
        Query* c = data.linked(QStringLiteral("ИспКонтакты"), QStringLiteral("ИспКонтакт_ID"), id);
        text(c ? c->str(QStringLiteral("ContactMail")) : QString());
        return;
    }
    case 236: {
        Query* a = data.linked(QStringLiteral("Авто"), QStringLiteral("Автомобиль_ID"), id);
        text(a ? a->str(QStringLiteral("STS")) : QString());
        return;
    }
    case 211: case 220: case 221: case 222: case 223: case 235: {
        // These six codes share one driver row. A missing driver is handled in the value helper,
        // which then gives empty strings, so most cases below need no check of their own.
        Query* d = data.linked(QStringLiteral("Водители"), QStringLiteral("Водитель_ID"), id);
        auto value = [&](const char* name) { return d ? d->str(Utf(name)) : QString(); };
        switch (code) {
        case 211: {
            const QString line = PassportLine(value("Паспорт"));
            // The driver's name is put in front only when state.driverNamed is not set, which
            // spares the row a repeated name.
            text(state.driverNamed ? line : field("Водитель") + QStringLiteral(", ") + line);
            return;
        }
        case 220: text(value("DriverDoc")); return;
        case 221: text(value("DriveCatInfo")); return;
        case 222: text(value("DriveCat")); return;
        case 223: text(d ? DayText(d->dateTime(QStringLiteral("ДР"))) : QString()); return;  // a date column
        default: text(value("ИНН")); return;
        }
    }
    default:
        break;
    }

    // The cards of the client (301..) and the performer (401..).
    if ((code >= 301 && code <= 400) || (code >= 401 && code <= 500)) {
        const bool client = code <= 400;
        const int n = code - (client ? 300 : 400);
        Query* card = data.linked(client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители"),
                                  client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID"), id);
        // Set before any value, so that account and registration numbers are treated as text and
        // not as quantities.
        format("@");
        // The range reserves a hundred codes for a card but only 14 are in use; the field lists
        // below would be overrun by a larger n.
        if (n > 14)
            return;
        // The two lists run in parallel and hold 13 names for n from 1 to 13. Code 412 gives n =
        // 12 and index 11, "ИспБИК".
        static const char* const clientFields[] = {"ИННКПП", "ОГРН", "ОКАТО", "ОКПО", "Адрес", "ФактАдрес", "ПочтАдрес",
                                                   "EMAIL", "РС", "КС", "Банк", "БИК", "ПолноеНаим"};
        static const char* const workerFields[] = {"ИспИННКПП", "ИспОГРН", "ИспОКАТО", "ИспОКПО", "ИспАдрес", "ИспФактАдрес", "ИспПочтАдрес",
                                                   "ИспEMAIL", "ИспРС", "ИспКС", "ИспБанк", "ИспБИК", "ИспПолнНаим"};
        // Hiding contacts affects the e-mail on the client's card only; the performer's is still
        // written.
        if (n == 8 && client && ctx.session().HideContacts)
            return;
        // The category is a link to another catalogue and has no name in the lists above, so it
        // must return before they are indexed with n - 1.
        if (n == 14) {
            Query* g = card ? data.catalogue(client ? QStringLiteral("Группы") : QStringLiteral("Категории"),
                                             card->integer(client ? QStringLiteral("Группа_ID") : QStringLiteral("Категория_ID")))
                            : nullptr;
            text(g ? g->str(QStringLiteral("Наименование")) : QString());
            return;
        }
        text(card ? card->str(Utf((client ? clientFields : workerFields)[n - 1])) : QString());
        return;
    }

    // Columns of catalogue rows.
    if (code <= 1000 || code > 14000 || (code > 7000 && code <= 8000))
        return;
    // A multiple of 1000 is the last row of the family below it: 3000 gives base 2000 and row
    // 1000, while 3001 gives base 3000 and row 1. This has to agree with FamilyOf, which supplies
    // the title.
    const int base = code / 1000 * 1000 == code ? code - 1000 : code / 1000 * 1000;
    const int rowId = code - base;
    // Finds the order's first row, by ID, that refers to the catalogue row. The pointer is to the
    // table's shared query, set to that record, so a later read of the same table moves it.
    auto firstOf = [&](const QString& table, const QString& key) -> Query* {
        const RunData::Found f = data.perOrder(table, id);
        for (int i = 0; i < f.size(); ++i)
            if (f.at(i).integer(key) == rowId)
                return &f.at(i);
        return nullptr;
    };
    switch (base) {
    case 1000:
        if (Query* q = firstOf(QStringLiteral("Инфо"), QStringLiteral("Позиция_ID")))
            text(q->str(QStringLiteral("ПозИнфо")));
        return;
    case 2000:
    case 3000: {
        // Every row of the kind counts.
        const RunData::Found f = data.perOrder(QStringLiteral("Расходные"), id);
        // Tells an order without such an expense, whose cell stays blank, from one whose expenses
        // add up to zero, which is written.
        bool any = false;
        double sum = 0;
        for (int i = 0; i < f.size(); ++i)
            if (f.at(i).integer(QStringLiteral("Расход_ID")) == rowId) {
                any = true;
                sum += f.at(i).number(base == 2000 ? QStringLiteral("Расходные") : QStringLiteral("Исп_Расходные"));
            }
        if (any) {
            format("0,00");
            s.set(cell, sum);
            // Adds the order's sum to the running total of this column, so the total covers
            // exactly the amounts written.
            state.totals[col] += sum;
        }
        return;
    }
    case 4000:
    case 5000:
        if (Query* q = firstOf(QStringLiteral("Доставлены"), QStringLiteral("ВидДок_ID")))
            text(q->str(base == 4000 ? QStringLiteral("НомерДокумента") : QStringLiteral("Комментарий")));
        return;
    case 6000:
        if (Query* q = firstOf(QStringLiteral("Доставлены"), QStringLiteral("ВидДок_ID"))) {
            // An event that is recorded but not delivered shows a centred dash, even if a date is
            // stored; without a recorded event the cell is not written.
            if (q->boolean(QStringLiteral("Доставлен"))) {
                align(HAlign::Right);
                text(DayText(q->dateTime(QStringLiteral("ДатаДоставки"))));
            } else {
                align(HAlign::Center);
                text(QStringLiteral("—"));
            }
        }
        return;
    case 8000:
        if (Query* q = firstOf(QStringLiteral("Расходные"), QStringLiteral("Расход_ID")))
            text(q->str(QStringLiteral("Comment")));
        return;
    case 9000:
        // Quantities are shown whole, with halves rounded away from zero: 2.5 gives 3.
        if (Query* q = firstOf(QStringLiteral("УчетУслуг"), QStringLiteral("Услуга_ID")))
            s.set(cell, double(std::llround(q->number(QStringLiteral("КолВо")))));
        return;
    case 12000:
    case 13000:
        if (Query* q = firstOf(QStringLiteral("УчетУслуг"), QStringLiteral("Услуга_ID")))
            s.set(cell, q->number(base == 12000 ? QStringLiteral("СуммаКлт") : QStringLiteral("СуммаИсп")));
        return;
    case 10000:
    case 11000: {
        // The price of the order's tariff; without a tariff, the vehicle
        // type's price that belongs to no tariff.
        Query& o = data.order(id);
        const int tariff = o.integer(QStringLiteral("Тариф_ID"));
        const int type = o.integer(QStringLiteral("ТипТС_ID"));
        // The link is empty because prices do not hang on a column of the order. RunData then
        // reads the complete price table once and groups it by service, and the choice by tariff
        // is made in the loop.
        const RunData::Found f = data.rows(QStringLiteral("Тарификация"), QStringLiteral("Услуга_ID"), QString(), rowId);
        for (int i = 0; i < f.size(); ++i) {
            Query& p = f.at(i);
            // With tariff 4 only a price of tariff 4 matches, and there is no fallback to the
            // vehicle type. With tariff 0 and type 2 the price needs type 2 and tariff 0, so one
            // tied to a tariff is not taken by mistake.
            const bool match = tariff != 0 ? p.integer(QStringLiteral("Тариф_ID")) == tariff
                                           : p.integer(QStringLiteral("ТипТС_ID")) == type && p.integer(QStringLiteral("Тариф_ID")) == 0;
            if (match) {
                s.set(cell, p.number(base == 10000 ? QStringLiteral("ЦенаКлт") : QStringLiteral("ЦенаИсп")));
                // Ends at the first matching price, the one with the lowest ID. If none matches,
                // the cell is left as it was.
                return;
            }
        }
        return;
    }
    default:
        return;
    }
}

}  // namespace kv::constructor
