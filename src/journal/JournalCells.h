// What each cell of the orders journal shows for an order: its text (plain,
// HTML or a number), its note (the hint of the cell), its pictures, its
// colour, and the colours of the whole row. The full load and the refresh of
// one row write cells through the same rules; only where the referenced data
// comes from differs (JournalLookups).
//
//   JournalOrderRow r;                          // the order's row of the statement
//   JournalCellRules rules(ctxOfTheLoad);
//   JournalCell c = rules.Cell(33, false, r);
#pragma once

#include "journal/JournalColumns.h"
#include "journal/JournalSettings.h"
#include "platform/db/Dialect.h"
#include "platform/db/Money.h"
#include "shell/ColorScheme.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>
#include <optional>

namespace kv {

struct Rights;

// A stored date and time read as its wall-clock fields (no time zone, so no
// hour of a summer-time change is lost).
struct WallTime {
    QDate date;
    QTime time = QTime(0, 0);

    bool isValid() const { return date.isValid(); }
    friend bool operator==(const WallTime& a, const WallTime& b)
    {
        return a.date == b.date && a.time == b.time;
    }
    friend bool operator<(const WallTime& a, const WallTime& b)
    {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    }
    WallTime addDays(int days) const { return {date.addDays(days), time}; }
};

// A date column's value as either database returns it: a date-and-time
// value, the file database's stored text or the statement's formatted text
// "dd.mm.yyyy  hh:nn". Invalid for null and unreadable values.
WallTime ReadWallTime(const QVariant& v);

// The columns of the journal statement that the cell rules read, by their
// names in the result.
// (Hidden from moc, whose parser reads no identifiers but ASCII ones.)
#ifndef Q_MOC_RUN
#define KV_ORDER_FIELDS(X) \
    X(ID) X(OrderNum) X(CltNum) X(НачалоЗаказа) X(ОкончаниеЗаказа) X(ОбщееВремя) X(Экспедирование) \
    X(ДопПодача) X(Организация) X(КлтТел) X(Контакты) X(CltDayForDoc) X(Заказчик) X(ЗаказчикТел) \
    X(Загрузка) X(Разгрузка) X(Груз) X(Мест) X(Объем) X(Вес) X(Комплектация) X(Условия) X(ТипЗагр) \
    X(ТипВыгр) X(Исполнитель) X(ИспТел) X(Примечание) X(WrkDayForDoc) X(Агент) X(АгентТел) X(ТипТС) \
    X(Номер) X(Марка) X(Длина) X(Ширина) X(Высота) X(ГП) X(Прицеп_ID) X(Водитель) X(ВодительТел) \
    X(Паспорт) X(Пробег) X(Тоннаж) X(Кубометры) X(Километраж) X(ТоннажСумма) X(КубометрыСумма) \
    X(Нал) X(WrkNal) X(Сумма) X(СуммаКлиенту) X(Валюта_ID) X(ВалютаКлт) X(ВалютаИсп) X(КлтСрок) \
    X(КлтСрокДата) X(ОплатаКлиента) X(ОплКлтДата) X(КлтДокПол) X(КлтДокДата) X(КлтДокИнфо) \
    X(СуммаИсполнителю) X(NalToWorker) X(ИспСрок) X(ИспСрокДата) X(ОплатаИсполнителю) X(ОплИспДата) \
    X(ИспДокПол) X(ИспДокДата) X(ИспДокИнфо) X(СуммаДиспетчеру) X(ОплатаДиспетчеру) X(ОплДспДата) \
    X(BonusSum) X(BonusPayment) X(BonusPayDate) X(SubSum) X(Insurance) X(СуммаПрибыли) X(Источник) \
    X(Реклама_ID) X(Диспетчер_ID) X(Счет_ID) X(Акт_ID) X(УПД_ID) X(ИспСчет_ID) X(ПутЛист) X(Автор) \
    X(Отдел_ID) X(Цвет) X(Создано) X(Заметки) X(Firm) X(ЦветФирмы) X(SentState) X(Состояние_ID) \
    X(CloseOrder) X(ФирмаИсп_ID)

enum class OrderField : int {
#define KV_ORDER_FIELD_ENUM(name) name,
    KV_ORDER_FIELDS(KV_ORDER_FIELD_ENUM)
#undef KV_ORDER_FIELD_ENUM
    Count
};
#endif
inline constexpr int kOrderFieldCount = int(OrderField::Count);

QString OrderFieldName(OrderField f);
// The columns the cell of a kind reads (its text, note and colour), and
// those the row colours of a colouring mode read.
QList<OrderField> FieldsOfKind(int kind);
QList<OrderField> FieldsOfRowColoring(RowColoring mode);

// One order's values, by column. A column the statement does not carry
// reads as null.
class JournalOrderRow {
public:
    explicit JournalOrderRow(db::Dialect dialect = db::Dialect()) : m_dialect(dialect) {}

    void clear();
    void set(OrderField f, const QVariant& v) { m_values[int(f)] = v; }
    void set(OrderField f, QVariant&& v) { m_values[int(f)] = std::move(v); }
    const QVariant& value(OrderField f) const { return m_values[int(f)]; }

    QString str(OrderField f) const;
    qint64 id(OrderField f) const;         // null and text that is no number are 0
    double number(OrderField f) const;
    Money money(OrderField f) const;
    bool flag(OrderField f) const;         // a Boolean of the dialect
    WallTime moment(OrderField f) const;

private:
    db::Dialect m_dialect;
    std::array<QVariant, kOrderFieldCount> m_values;
};

// Pictures of the journal's picture list.
enum class JournalPicture : qint8 {
    Blank = 0, ClientMailSent = 1, WorkerMailSent = 2, ClientSmsSent = 3, WorkerSmsSent = 4, Closed = 5,
    PaperCopy = 6, Scan = 7, Sent = 8, Files = 9,
};

struct JournalCell {
    enum class Type : quint8 {
        Text,     // plain text
        Html,     // the program's small HTML
        Integer,  // a whole number, shown as it is
        Number,   // a number shown in the journal's number format
    };
    Type type = Type::Text;
    QString text;
    QString note;
    double number = 0;                  // the value of Integer and Number cells
    std::optional<TColor> color;        // the font colour; none: the row's
    std::optional<TColor> shape;        // a rounded square of that colour (the status)
    QList<JournalPicture> pictures;     // drawn before the text, left to right
    bool centredPicture = false;        // one picture alone, centred
    // How a text cell sorts where its text does not say it: the stored value
    // behind it (a date and time, a duration, an amount of another
    // currency, a document's number), within a group (the currency). A
    // cell that sorts by a key carries no pictures.
    std::optional<double> sortKey;
    quint16 sortGroup = 0;

    bool isEmpty() const
    {
        return text.isEmpty() && note.isEmpty() && pictures.isEmpty() && !shape
               && (type != Type::Integer && type != Type::Number);
    }
    friend bool operator==(const JournalCell&, const JournalCell&) = default;
};

struct RowColors {
    std::optional<TColor> font;
    std::optional<TColor> background;
    friend bool operator==(const RowColors&, const RowColors&) = default;
};

// The colours of the cell and row rules (window colour values).
namespace journal_colors {
inline constexpr TColor NoPerformerFont = 10658466;  // grey
inline constexpr TColor Overdue = 225;               // dark red
inline constexpr TColor Unpaid = 255;                // red
inline constexpr TColor PartlyPaid = 45824;          // green
inline constexpr TColor NoDocuments = 16711680;      // blue
inline constexpr TColor StatusNoPerformer = 15987186;
inline constexpr TColor StatusBefore = 7397631;
inline constexpr TColor StatusRunning = 8773813;
inline constexpr TColor StatusFinished = 14803455;
}  // namespace journal_colors

// The referenced data the cells read, indexed by the referenced row's ID:
// read once per load for every order (or for the one order of a refresh).
struct JournalLookups {
    struct PaymentDocument {
        qint64 number = 0;   // НомерДок
        QString postfix;
        QDate date;
        int firm = 0;
    };
    struct Firm {
        QString name;
        std::array<QString, 5> prefix;  // 1 invoice, 2 VAT invoice, 3 act, 4 UPD
    };
    struct Dispatcher {
        QString name, contacts;
    };
    struct State {
        QString name;
        std::optional<TColor> color;
    };
    enum DocumentMark : quint8 { Scan = 1, Sent = 2, Orig = 4 };

    QHash<qint64, PaymentDocument> invoices, upds, workerInvoices;
    QHash<qint64, quint8> actMarks, updMarks;   // DocumentMark bits of the act and UPD rows
    QHash<qint64, QString> wayLists;
    QSet<qint64> clientPartly, workerPartly, dispatcherPartly;  // orders with partial payments
    QSet<qint64> withFiles;
    QHash<qint64, int> stages;
    QHash<qint64, QPair<QString, QString>> trailers;   // make, number
    QHash<qint64, Dispatcher> dispatchers;
    QHash<qint64, QString> adverts;
    QHash<qint64, QString> departments;   // active ones
    QHash<qint64, QString> currencies;    // 0 is "р"
    QHash<qint64, State> states;
    QHash<qint64, QDate> delivered1, delivered2;  // orders whose document of the event kind is delivered
    QHash<qint64, Firm> firms;

    // The currency name of a currency ID: "р" for 0, "" for an unknown one.
    QString currencyName(qint64 id) const;
};

// Everything the rules depend on besides the order.
struct JournalCellContext {
    const JournalSettings* settings = nullptr;
    const Rights* rights = nullptr;
    bool hideContacts = false;
    const JournalLookups* lookups = nullptr;
    QStringList payTypes;   // names in list order
    WallTime now;           // the moment of the load
};

// The texts shared by several kinds.
QString TotalTimeText(int minutes);
QString CleanRouteText(QString s);
// A cleaned route with each "; " made a line break (the route's hint).
QString RouteLinesText(const QString& clean);
QString DueDayText(int days, const QDate& base, const QDate& today);
// A number as FloatToStr writes it: no needless decimals, a decimal comma.
QString PlainNumberText(double v);

class JournalCellRules {
public:
    explicit JournalCellRules(const JournalCellContext& ctx) : m_ctx(ctx) {}

    // The cell of a kind at a position (wide: its width is above 90).
    JournalCell Cell(int kind, bool wide, const JournalOrderRow& r) const;
    // The font and the background of the row, except the date banding and
    // the alternating bands, which depend on the rows around it.
    RowColors Row(const JournalOrderRow& r) const;

private:
    bool may(int kind) const;
    JournalCell paymentDocument(const JournalLookups::PaymentDocument* d, int prefix, bool wide) const;
    void paidColoring(JournalCell& c, bool paid, bool partly) const;
    void overdueColoring(JournalCell& c, bool paid, OrderField due, OrderField dueDate, const JournalOrderRow& r) const;
    QString documentDeadline(const JournalOrderRow& r, OrderField days) const;
    QString vehicleSize(const JournalOrderRow& r) const;
    JournalCell status(bool wide, const JournalOrderRow& r) const;

    const JournalCellContext& m_ctx;
};

// The number format of the journal: "%.0n", "%.2n", "%.0f" or "%.2f".
QString FormatJournalNumber(double v, bool thousands, bool noKopecks);

// The widest text a cell of the kind is expected to show with these
// options (an order number, a sum with kopecks, a date and time), for
// the column's width; empty for kinds whose texts have no such bound
// (names, addresses, notes).
QString WidestCellText(int kind, const JournalSettings& settings);

}  // namespace kv
