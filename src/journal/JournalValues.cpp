// The values of an order as the journal's statement gives them: the columns
// the cells read, their dates and times, and what each kind and colouring
// reads.
#include "journal/JournalCells.h"

#include "platform/db/DateText.h"

namespace kv {

namespace {

using OF = OrderField;

// Indexed by the enum's integer value in OrderFieldName, so the names have to stand in the enum's
// order. The # operator spells each name from the list itself, which keeps a renamed column in
// step.
const char* const kFieldNames[] = {
#define KV_ORDER_FIELD_NAME(name) #name,
    KV_ORDER_FIELDS(KV_ORDER_FIELD_NAME)
#undef KV_ORDER_FIELD_NAME
};
// Catches a list and a count that drift apart, which would let the lookup run past the array; it
// does not notice two names that have changed places.
static_assert(std::size(kFieldNames) == kOrderFieldCount);

// Digits at s[pos, pos + n); -1 when one is not a digit.
int digits(const QString& s, qsizetype pos, int n)
{
    // No length check: the caller must know that pos + n is within the string. A sign or a blank
    // counts as a non-digit, so a real result is never negative and -1 stays free for failure. For
    // "2024" v goes 2, 20, 202, 2024.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

}  // namespace

// Goes by the value's own type first and by its text last. Whatever cannot be read, null included,
// comes back as an empty WallTime and not as an error.
WallTime ReadWallTime(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? WallTime{dt.date(), dt.time()} : WallTime{};
    }
    case QMetaType::QDate:
        return {v.toDate(), QTime(0, 0)};
    default:
        break;
    }
    const QString s = v.toString();
    // The two forms every row brings: the stored text and the statement's
    // formatted one.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
        int h = 0, mi = 0, sec = 0;
        bool ok = y >= 0 && mo >= 0 && d >= 0;
        // Either the full "2024-03-05 14:07:09", 19 characters, or the date alone, 10 characters,
        // whose time stays 00:00:00. Other lengths, such as one with fractions of a second, clear
        // ok and go on to the general parser.
        if (ok && s.size() == 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':') {
            h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
            ok = h >= 0 && mi >= 0 && sec >= 0;
        } else if (s.size() != 10) {
            ok = false;
        }
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec);
        // ok has to be tested beside isValid: QDate accepts negative years, so the -1 of a failed
        // digits call could pass for a year.
        if (ok && date.isValid() && time.isValid())
            return {date, time};
    } else if (s.size() == 17 && s[2] == u'.' && s[5] == u'.' && s[10] == u' ' && s[11] == u' ' && s[14] == u':') {
        // Reads "05.03.2024  14:07", with two blanks between date and time; the day is at 0, the
        // month at 3, the year at 6, and the seconds stay zero.
        const QDate date(digits(s, 6, 4), digits(s, 3, 2), digits(s, 0, 2));
        const QTime time(digits(s, 12, 2), digits(s, 15, 2));
        if (date.isValid() && time.isValid())
            return {date, time};
    }
    QDate date;
    QTime time;
    // Reached by text of another shape and by text that had a known shape but no valid date or
    // time, since neither branch above returns on failure.
    if (db::parseDateTimeFields(s, &date, &time))
        return {date, time};
    return {};
}

QString OrderFieldName(OrderField f)
{
    return QString::fromUtf8(kFieldNames[int(f)]);
}

QList<OrderField> FieldsOfKind(int kind)
{
    // A kind may need several columns: 33 takes the currency, the payment mark and its date along
    // with the sum. Kinds that read alike share a line, such as 10 and 71. An unlisted number
    // gives an empty list.
    switch (kind) {
    case 1: return {OF::ID, OF::OrderNum, OF::Заметки};
    case 2: return {OF::НачалоЗаказа, OF::ОкончаниеЗаказа, OF::ОбщееВремя, OF::Экспедирование};
    case 3: return {OF::ОбщееВремя, OF::Экспедирование};
    case 4: return {OF::Экспедирование};
    case 5: return {OF::ДопПодача};
    case 6: return {OF::Организация, OF::КлтТел, OF::Контакты, OF::ОплатаКлиента, OF::КлтСрок, OF::КлтСрокДата};
    case 7: return {OF::КлтТел, OF::Контакты};
    case 8: return {OF::Заказчик, OF::ЗаказчикТел, OF::КлтДокПол};
    case 9: return {OF::ЗаказчикТел, OF::Заказчик};
    case 10: case 71: return {OF::Загрузка};
    case 11: case 72: return {OF::Разгрузка};
    case 12: return {OF::Груз, OF::Мест, OF::Объем, OF::Вес, OF::Комплектация};
    case 13: return {OF::Мест};
    case 14: return {OF::Объем};
    case 15: return {OF::Вес};
    case 16: return {OF::Комплектация};
    case 17: return {OF::Условия, OF::ТипЗагр, OF::ТипВыгр};
    case 18: return {OF::ТипЗагр};
    case 19: return {OF::ТипВыгр};
    case 20: return {OF::Исполнитель, OF::ИспТел, OF::Примечание, OF::ОплатаИсполнителю, OF::ИспСрок, OF::ИспСрокДата};
    case 21: return {OF::ИспТел, OF::Примечание};
    case 22: return {OF::ТипТС, OF::Марка, OF::Номер};
    case 23: case 24: return {OF::Марка, OF::Номер, OF::ТипТС, OF::Длина, OF::Ширина, OF::Высота, OF::ГП};
    case 25: case 26: return {OF::Прицеп_ID};
    case 27: return {OF::Водитель, OF::ВодительТел, OF::Паспорт, OF::ИспДокПол};
    case 28: return {OF::ВодительТел, OF::Водитель};
    case 29: return {OF::Пробег, OF::Километраж};
    case 30: return {OF::Тоннаж, OF::ТоннажСумма};
    case 31: return {OF::Кубометры, OF::КубометрыСумма};
    case 32: return {OF::Нал};
    case 33: return {OF::ID, OF::Сумма, OF::ВалютаКлт, OF::Валюта_ID, OF::ОплатаКлиента, OF::ОплКлтДата};
    case 34: return {OF::WrkNal};
    case 35: return {OF::КлтСрок, OF::КлтСрокДата, OF::ОплатаКлиента};
    case 36: return {OF::КлтДокПол, OF::КлтДокДата, OF::КлтДокИнфо, OF::CltDayForDoc, OF::ОкончаниеЗаказа};
    case 37: return {OF::ID, OF::СуммаИсполнителю, OF::ВалютаИсп, OF::Валюта_ID, OF::ОплатаИсполнителю, OF::ОплИспДата};
    case 38: return {OF::ИспСрок, OF::ИспСрокДата, OF::ОплатаИсполнителю};
    case 39: return {OF::ИспДокПол, OF::ИспДокДата, OF::ИспДокИнфо, OF::WrkDayForDoc, OF::ОкончаниеЗаказа};
    case 40: return {OF::ID, OF::СуммаДиспетчеру, OF::ОплатаДиспетчеру, OF::ОплДспДата};
    case 41: return {OF::СуммаПрибыли};
    case 42: return {OF::Источник, OF::Диспетчер_ID, OF::Реклама_ID};
    case 43: return {OF::Реклама_ID};
    case 44: case 45: return {OF::Диспетчер_ID};
    case 46: case 77: return {OF::Счет_ID};
    case 47: return {OF::ПутЛист};
    case 48: return {OF::Автор};
    case 49: return {OF::Создано};
    case 50: return {OF::Заметки};
    case 51: return {OF::Firm};
    case 52: return {OF::SentState};
    case 53: case 54: return {OF::Агент, OF::АгентТел};
    case 55: return {OF::ИспСчет_ID};
    case 56: return {OF::ID, OF::СуммаКлиенту, OF::ОплатаКлиента, OF::ОплКлтДата};
    case 57: return {OF::BonusSum, OF::BonusPayment, OF::BonusPayDate};
    case 58: return {OF::ОплатаКлиента, OF::ОплКлтДата};
    case 59: return {OF::ОплатаИсполнителю, OF::ОплИспДата};
    case 60: return {OF::Состояние_ID, OF::CloseOrder};
    case 61: case 70: case 74: case 75: return {OF::ID};
    case 62: return {OF::CltNum};
    case 63: return {OF::ФирмаИсп_ID};
    case 64: return {OF::Отдел_ID};
    case 65: return {OF::НачалоЗаказа};
    case 66: return {OF::ОкончаниеЗаказа};
    case 67: return {OF::SubSum};
    case 68: return {OF::Insurance};
    case 69: return {OF::Акт_ID, OF::УПД_ID};
    case 73: return {OF::УПД_ID};
    case 76: return {OF::СуммаПрибыли, OF::Сумма};
    default: return {};
    }
}

QList<OrderField> FieldsOfRowColoring(RowColoring mode)
{
    // Every mode but Off asks for Исполнитель. The switch has no default, so a compiler can point
    // out a new mode left without a line; the last return serves a value outside the enum.
    switch (mode) {
    case RowColoring::Dates: return {OF::Исполнитель, OF::НачалоЗаказа};
    case RowColoring::Creator: return {OF::Исполнитель, OF::Цвет};
    case RowColoring::Status: return {OF::Исполнитель, OF::НачалоЗаказа, OF::ОкончаниеЗаказа, OF::Состояние_ID};
    case RowColoring::Firm: return {OF::Исполнитель, OF::ЦветФирмы};
    case RowColoring::Off: return {};
    case RowColoring::Rows: return {OF::Исполнитель};
    }
    return {};
}

void OrderRecord::clear()
{
    for (QVariant& v : m_values)
        v = QVariant();
}

QString OrderRecord::str(OrderField f) const
{
    const QVariant& v = value(f);
    // Null is answered before the conversion, so a null number cannot come out as digits.
    return v.isNull() ? QString() : v.toString();
}

qint64 OrderRecord::id(OrderField f) const
{
    const QVariant& v = value(f);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text such as "12.0" fails as an integer, is read as a double and then cut to 12. Null and
    // unreadable values both end as 0, so 0 cannot be told from a missing reference.
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

double OrderRecord::number(OrderField f) const
{
    return value(f).toDouble();
}

Money OrderRecord::money(OrderField f) const
{
    return Money::fromVariant(value(f));
}

bool OrderRecord::flag(OrderField f) const
{
    return m_dialect.GetBoolValue(value(f));
}

WallTime OrderRecord::moment(OrderField f) const
{
    return ReadWallTime(value(f));
}

QString JournalLookups::currencyName(qint64 id) const
{
    // 0 is also what OrderRecord::id gives for a null column, so an order without a currency reads
    // as roubles too.
    if (id == 0)
        return QStringLiteral("р");
    return currencies.value(id);
}

}  // namespace kv
