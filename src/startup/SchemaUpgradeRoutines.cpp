#include "startup/SchemaUpgradeRoutines.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::upgrade {

using db::DbError;
using db::Query;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Sixteen switches Profit_00 .. Profit_33, each "0".
void profitFormulas(Context& c)
{
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) {
            Query q(c.db, S("insert into Формулы (ID, Formula) values (:ID, :Formula)"));
            q.bind(S("ID"), QStringLiteral("Profit_%1%2").arg(i).arg(j)).bind(S("Formula"), S("0")).exec();
        }
    }
}

// The contract types, kept in Договоры.ini beside the program.
void contractTypesFile(Context& c)
{
    IniFile ini(c.programFile(S("Договоры.ini")));
    const char* names[] = {"Обычный", "Международный", "Мультимодальный"};
    for (int k = 0; k < 3; ++k) {
        const QString section = QString::number(k + 1);
        ini.writeString(section, S("Название"), S(names[k]));
        ini.writeString(section, S("КлтБланк"), S("Договор_Клт.doc"));
        ini.writeString(section, S("ИспБланк"), S("Договор_Исп.doc"));
    }
}

void insertTextBlock(Context& c, const QList<QPair<QString, QString>>& values)
{
    QStringList cols, marks;
    for (const auto& [col, value] : values) {
        cols << col;
        marks << u':' + col;
    }
    Query q(c.db);
    q.add(QStringLiteral("insert into SMS (%1)").arg(cols.join(S(", "))));
    q.add(QStringLiteral("values (%1)").arg(marks.join(S(", "))));
    for (const auto& [col, value] : values)
        q.bind(col, value);
    q.exec();
}

// The payment-condition lists offered for clients and performers.
void paymentConditions(Context& c)
{
    insertTextBlock(c, {{S("ServiceLogin"), S("PAY_COND")},
                        {S("CLT_MSG"), S("предоплата не менее 50%") + kCrLf + S("по факту оказания услуги") + kCrLf},
                        {S("WRK_MSG"), S("по оригиналам ТТН") + kCrLf + S("по факту оказания услуги") + kCrLf}});
}

// Print copies of the request blanks, and an empty signature file.
void printCopies(Context& c)
{
    const QString blanks = c.programFile(S("Бланки"));
    const char* pairs[][2] = {
        {"Заявка_Клт_печать.doc", "Заявка_Клт.doc"},
        {"Заявка_Исп_печать.doc", "Заявка_Исп.doc"},
        {"ММ_Заявка_Клт_печать.doc", "ММ_Заявка_Клт.doc"},
        {"ММ_Заявка_Исп_печать.doc", "ММ_Заявка_Исп.doc"},
    };
    const QDir dir(blanks);
    for (const auto& p : pairs) {
        const QString copy = dir.filePath(S(p[0]));
        const QString blank = dir.filePath(S(p[1]));
        if (!QFileInfo::exists(copy) && QFileInfo::exists(blank))
            QFile::copy(blank, copy);  // a failed copy is not reported
    }
    // An installation without blanks yet gets their folder, so that the
    // upgrade does not stop here at every start.
    if (!QDir().mkpath(blanks))
        throw DbError(QStringLiteral("Не удалось создать папку \"%1\".").arg(QDir::toNativeSeparators(blanks)));
    const QString sign = dir.filePath(S("Подпись.txt"));
    if (!QFileInfo::exists(sign)) {
        QFile f(sign);
        if (!f.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("Не удалось создать файл \"%1\": %2")
                              .arg(QDir::toNativeSeparators(sign), f.errorString()));
    }
}

// The three presets of the wording of payment-document lines.
void documentPresets(Context& c)
{
    const char* presets[][3] = {
        {"Кратко", "Транспортно-экспедиционные услуги, $ДАТА$", "Аренда транспортного средства с экипажем, $ДАТА$"},
        {"Стандарт", "Транспортно-экспедиционные услуги по заказу № $ЗАКАЗ$ от $ДАТА$, $ТС$",
         "Аренда транспортного средства с экипажем по заказу № $ЗАКАЗ$ от $ДАТА$, $ТС$"},
        {"Подробные расшифровки",
         "Транспортно-экспедиционные услуги по заказу № $ЗАКАЗ$ от $ДАТА$ ($ЗАГРУЗКА$ — $РАЗГРУЗКА$), $ТС$, "
         "а/м $НОМЕР$, водитель $ВОДИТЕЛЬ$",
         "Аренда транспортного средства с экипажем, $ДАТА$, $ТС$, а/м $НОМЕР$"},
    };
    auto thrice = [](const QString& line) { return QStringList{line, line, line}.join(kCrLf); };
    for (const auto& p : presets) {
        insertTextBlock(c, {{S("ServiceLogin"), S(p[0])},
                            {S("ServicePass"), S("PD_PRESET")},
                            {S("ServiceAddress"), S("Транспортно-экспедиционные услуги")},
                            {S("CLT_MSG"), thrice(S(p[1]))},
                            {S("WRK_MSG"), thrice(S(p[2]))}});
    }
}

// The monthly office expenses become rows of the expense book; a month that
// has its row already (a start cut short) is left as it is.
void expenseBook(Context& c)
{
    Query rows(c.db);
    rows.add(S("select ID, МесГод, Расходные, Описание from Расходные_М where ")
             + c.db.dialect().compareMoney(S("Расходные"), S("<>"), S("0")));
    rows.add(S("and not exists (select * from РасходКнига where М_ID=Расходные_М.ID)"));
    rows.open();
    for (; !rows.eof(); rows.next()) {
        Query q(c.db);
        q.add(S("insert into РасходКнига (М_ID, ДатаРасхода, СуммаРасхода, ОписаниеРасхода)"));
        q.add(S("values (:М_ID, :ДатаРасхода, :СуммаРасхода, :ОписаниеРасхода)"));
        q.bind(S("М_ID"), rows.integer(S("ID")));
        if (rows.isNull(S("МесГод")))
            q.bindNull(S("ДатаРасхода"));
        else
            q.bind(S("ДатаРасхода"), rows.dateTime(S("МесГод")));
        q.bind(S("СуммаРасхода"), rows.money(S("Расходные")))
            .bind(S("ОписаниеРасхода"), rows.value(S("Описание")));
        q.exec();
    }
}

// The right to edit order states, for the administrator's profile, unless
// the profile has it.
void stateEditorRight(Context& c)
{
    Query check(c.db, S("select ID from Полномочия where Status_ID=1 and Поле='ACCESS_EDITOR_STATE'"));
    check.open();
    if (!check.isEmpty())
        return;
    Query q(c.db);
    q.add(S("insert into Полномочия (Status_ID, Поле, Изменение)"));
    q.add(S("values (1, 'ACCESS_EDITOR_STATE', :Изменение)"));
    q.bind(S("Изменение"), c.db.dialect().GetBool(true)).exec();
}

// Of each key and profile only the row with the highest ID survives.
void duplicateRights(Context& c)
{
    Query m(c.db, S("select max(ID) as t from Статусы"));
    m.open();
    const int last = m.eof() ? 0 : m.integer(S("t"));
    const char* keys[] = {"ACCESS_REPORT_CONSTRUCTOR", "ACCESS_PAID_EDIT", "FIELD_STATE", "FIELD_BNS_SUMM",
                          "FIELD_BNS_PAY"};
    for (int k = 1; k <= last; ++k) {
        for (const char* key : keys) {
            Query q(c.db);
            q.add(S("select ID from Полномочия where Status_ID=:Status_ID"));
            q.add(S("and Поле=:Поле order by ID"));
            q.bind(S("Status_ID"), k).bind(S("Поле"), S(key)).open();
            if (q.recordCount() <= 1)
                continue;
            q.setRecNo(q.recordCount() - 1);
            const qlonglong keep = q.int64(S("ID"));
            Query d(c.db);
            d.add(S("delete from Полномочия where Status_ID=:Status_ID"));
            d.add(S("and Поле=:Поле and ID<>:ID"));
            d.bind(S("Status_ID"), k).bind(S("Поле"), S(key)).bind(S("ID"), keep).exec();
        }
    }
}

// Server only: the workstation's file-store settings are emptied. A
// workstation that has never run the upgrade (counter 0: a new installation
// or a new data folder) was set up for this version already, and its
// settings are kept: emptying them again would undo the administrator's work.
void clearFileStoreSettings(Context& c)
{
    if (c.counterRead <= 0)
        return;
    IniFile ini(c.programFile(S("config.ini")));
    for (const char* key : {"HostName", "UserName", "Password"})
        ini.writeString(S("FTP"), S(key), QString());
}

// The shipper's and consignee's requisites positions.
void shipperRequisites(Context& c)
{
    Query check(c.db, S("select ID from ИнфоПозиции where ИнфоКод='$ГО_РЕКВИЗИТЫ$'"));
    check.open();
    if (!check.isEmpty())
        return;
    const char* rows[][2] = {{"Грузоотправитель — Реквизиты", "$ГО_РЕКВИЗИТЫ$"},
                             {"Грузополучатель — Реквизиты", "$ГП_РЕКВИЗИТЫ$"}};
    for (const auto& r : rows) {
        Query q(c.db);
        q.add(S("insert into ИнфоПозиции (Наименование, ИнфоКод)"));
        q.add(S("values (:Наименование, :ИнфоКод)"));
        q.bind(S("Наименование"), S(r[0])).bind(S("ИнфоКод"), S(r[1])).exec();
    }
}

// The firm's requisites switches, eight characters, from the two flags.
void firmRequisites(Context& c)
{
    Query rows(c.db, S("select ID, GOGP, GZPL from Фирмы"));
    rows.open();
    for (; !rows.eof(); rows.next()) {
        const QString r = S("11") + (rows.boolean(S("GOGP")) ? u'1' : u'0') + (rows.boolean(S("GZPL")) ? u'1' : u'0') +
                          S("1111");
        Query q(c.db);
        q.add(S("update Фирмы set Requisites=:Requisites"));
        q.add(S("where ID=:ID"));
        q.bind(S("Requisites"), r).bind(S("ID"), rows.int64(S("ID"))).exec();
    }
}

// A value read as a number: a text with the given locale's decimal
// separator, or else with a decimal comma or point (no group separators).
bool toNumber(const QVariant& v, QLocale locale, double* out)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *out = v.toDouble();
        return true;
    default:
        break;
    }
    const QString text = v.toString().trimmed();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    *out = locale.toDouble(text, &ok);
    if (!ok)
        *out = c.toDouble(QString(text).replace(u',', u'.'), &ok);
    return ok && std::isfinite(*out);
}

// A text column of Авто and Прицепы becomes a number. Its values are
// converted here first, since neither database converts a free text: SQLite
// keeps every value as it was stored, and the server refuses the type change
// over a text that is not a number (an empty one too). A text that reads as
// a number (on the file database with the workstation's decimal separator;
// on both with a decimal comma or point, as the server's own step reads a
// capacity) becomes that number, rounded for an integer; any other, or one
// too large for an integer column, becomes null. Then the server changes
// the column's type.
void columnToNumber(Context& c, const QString& column, const db::ColumnDef& type, bool integer)
{
    const QLocale locale = c.server() ? QLocale::c() : QLocale::system();
    for (const QString& table : {S("Авто"), S("Прицепы")}) {
        Query rows(c.db, QStringLiteral("select ID, %1 from %2 where %1 is not null").arg(column, table));
        rows.open();
        for (; !rows.eof(); rows.next()) {
            const QVariant v = rows.value(column);
            double n = 0;
            // An integer column holds 32 bits on the server.
            const bool ok = toNumber(v, locale, &n)
                            && (!integer || (n >= std::numeric_limits<qint32>::min()
                                             && n <= std::numeric_limits<qint32>::max()));
            const int type = v.metaType().id();
            const bool whole = type == QMetaType::Int || type == QMetaType::LongLong;
            if (ok && (whole || (type == QMetaType::Double && !integer)))
                continue;  // a number already
            Query u(c.db, QStringLiteral("update %1 set %2=:V where ID=:ID").arg(table, column));
            if (!ok)
                u.bindNull(S("V"));
            else if (integer)
                u.bind(S("V"), qlonglong(std::llround(n)));
            else
                u.bind(S("V"), n);
            u.bind(S("ID"), rows.int64(S("ID"))).exec();
        }
        if (c.server()) {
            db::ColumnDef def = type;
            def.name = column;
            c.db.exec(c.db.dialect().changeColumn(table, def));
        }
    }
    for (const QString& table : {S("Авто"), S("Прицепы")}) {
        Query z(c.db, QStringLiteral("update %1 set %2=null where %2=0").arg(table, column));
        z.exec();
    }
}

// The new type of a column of the vehicles and the trailers.
db::ColumnDef numberColumn(const QString& name, db::ColumnKind kind)
{
    db::ColumnDef type;
    type.name = name;
    type.kind = kind;
    return type;
}

// The carrying capacity ГП of vehicles and trailers becomes a number.
void capacityToNumber(Context& c)
{
    if (c.server()) {
        c.db.exec(S("update Авто set ГП=replace(ГП, ',', '.')"));
        c.db.exec(S("update Прицепы set ГП=replace(ГП, ',', '.')"));
    }
    columnToNumber(c, S("ГП"), numberColumn(S("ГП"), db::ColumnKind::Double), false);
}

// The pallet places КЕ of vehicles and trailers become an integer.
void palletsToInteger(Context& c)
{
    columnToNumber(c, S("КЕ"), numberColumn(S("КЕ"), db::ColumnKind::Integer), true);
}

// The contract types 2 and above of Договоры.ini become text blocks.
void contractBlanks(Context& c)
{
    Query check(c.db, S("select ID from SMS where ServiceAddress='CONTR_BLANK'"));
    check.open();
    if (!check.isEmpty())
        return;
    int m = 0;
    for (const QString& t : {S("Договоры"), S("ИспДоговоры")}) {
        Query q(c.db, QStringLiteral("select max(Тип) as Тип from %1").arg(t));
        q.open();
        if (!q.eof())
            m = qMax(m, q.integer(S("Тип")));
    }
    const IniFile ini(c.programFile(S("Договоры.ini")));
    for (int k = 2; k <= m; ++k) {
        const QString section = QString::number(k);
        const QString name = ini.readString(section, S("Название"));
        if (name.isEmpty())
            continue;
        QString clt = ini.readString(section, S("КлтБланк"), S("Договор_Клт"));
        QString wrk = ini.readString(section, S("ИспБланк"), S("Договор_Исп"));
        clt.remove(S(".doc"));
        wrk.remove(S(".doc"));
        insertTextBlock(c, {{S("ServiceLogin"), name},
                            {S("ServiceAddress"), S("CONTR_BLANK")},
                            {S("CLT_MSG"), clt},
                            {S("WRK_MSG"), wrk}});
    }
}

// The letter about a client's debt.
void debtTemplate(Context& c)
{
    Query check(c.db, S("select ID from SMS where FromName='_DEBT_'"));
    check.open();
    if (!check.isEmpty())
        return;
    const QString body = S("Уважаемый клиент, $КЛИЕНТ$!") + S("\n\n") +
                         S("Настоящим информируем Вас о наличии за вашей организацией задолженности перед $ФИРМА$.") +
                         S("\n\n") + S("По состоянию на $ДАТА$, размер задолженности составляет $ДОЛГ$.");
    insertTextBlock(c, {{S("ServiceLogin"), S("Уведомление о задолженности")},
                        {S("ServicePass"), S("MAIL-TEMPLATE")},
                        {S("FromName"), S("_DEBT_")},
                        {S("ServiceAddress"), S("Уведомление о задолженности")},
                        {S("CLT_MSG"), body},
                        {S("WRK_MSG"), S("Долг")}});
}

// The purpose of payment of every firm that has none yet.
void paymentWording(Context& c)
{
    const QString text = S("Оплата по счету № $СЧЕТ$ за транспортные услуги");
    Query q(c.db);
    q.add(S("update Фирмы set SinglePayment=:SinglePayment, CommonPayment=:CommonPayment"));
    q.add(S("where SinglePayment is null and CommonPayment is null"));
    q.bind(S("SinglePayment"), text).bind(S("CommonPayment"), text).exec();
}

// The rows of information that saves stored twice for one position of one
// order become one: the row the order shows (the first), with its value, or
// the first value of the others when it has none.
void foldInfoRows(Context& c)
{
    Query groups(c.db);
    groups.add(S("select Заказ_ID, Позиция_ID from Инфо where Заказ_ID is not null and Позиция_ID is not null"));
    groups.add(S("group by Заказ_ID, Позиция_ID having count(*)>1"));
    groups.open();
    for (; !groups.eof(); groups.next()) {
        const int order = groups.integer(S("Заказ_ID"));
        const int position = groups.integer(S("Позиция_ID"));
        Query rows(c.db, S("select ID, ПозИнфо from Инфо where Заказ_ID=:З and Позиция_ID=:П order by ID"));
        rows.bind(S("З"), order).bind(S("П"), position).open();
        const int keep = rows.integer(S("ID"));
        QString value = rows.str(S("ПозИнфо"));
        for (rows.next(); value.isEmpty() && !rows.eof(); rows.next())
            value = rows.str(S("ПозИнфо"));
        Query set(c.db, S("update Инфо set ПозИнфо=:V where ID=:ID"));
        set.bind(S("V"), value).bind(S("ID"), keep).exec();
        Query drop(c.db, S("delete from Инфо where Заказ_ID=:З and Позиция_ID=:П and ID<>:ID"));
        drop.bind(S("З"), order).bind(S("П"), position).bind(S("ID"), keep).exec();
    }
}

// One name per card: of rows of one card with one name (as the database
// compares names), the first keeps it; each other one keeps its file where
// it lies and is shown as "name (2).ext", "name (3).ext"... (a name no row of
// the card has).
void foldCardFileNames(Context& c)
{
    Query groups(c.db);
    groups.add(S("select Тип, Контрагент_ID, Файл from Документы where Файл is not null"));
    groups.add(S("group by Тип, Контрагент_ID, Файл having count(*)>1"));
    groups.open();
    struct Group {
        QVariant type, owner;
        QString name;
    };
    QList<Group> found;
    for (; !groups.eof(); groups.next())
        found.append({groups.value(S("Тип")), groups.value(S("Контрагент_ID")), groups.str(S("Файл"))});
    // A name as long as the column holds gives up the end of its base to
    // the number (an extension that leaves no room is taken as part of the
    // name).
    const int limit = db::TextColumnLength(S("Документы"), S("Файл"));
    auto numbered = [limit](const QString& name, int n) -> QString {
        const QString tag = S(" (%1)").arg(n);
        const qsizetype dot = name.lastIndexOf(u'.');
        QString base = dot > 0 ? name.left(dot) : name;
        QString suffix = dot > 0 ? name.mid(dot) : QString();
        if (limit > 0) {
            if (db::TextLength(tag) + db::TextLength(suffix) >= limit) {
                base = name;
                suffix.clear();
            }
            base = db::LeftText(base, std::max<qsizetype>(0, limit - db::TextLength(tag) - db::TextLength(suffix)));
        }
        return base + tag + suffix;
    };
    for (const Group& g : std::as_const(found)) {
        Query rows(c.db, S("select ID, Файл, ИмяФайла from Документы where Тип=:Т and Контрагент_ID=:К and Файл=:Ф order by ID"));
        rows.bind(S("Т"), g.type).bind(S("К"), g.owner).bind(S("Ф"), g.name).open();
        int n = 1;
        for (rows.next(); !rows.eof(); rows.next()) {
            const QString name = rows.str(S("Файл"));
            const QString stored = rows.str(S("ИмяФайла")).isEmpty() ? name : rows.str(S("ИмяФайла"));
            QString shown;
            for (;;) {
                shown = numbered(name, ++n);
                Query taken(c.db, S("select ID from Документы where Тип=:Т and Контрагент_ID=:К and Файл=:Ф"));
                taken.bind(S("Т"), g.type).bind(S("К"), g.owner).bind(S("Ф"), shown).open();
                if (taken.isEmpty())
                    break;
            }
            Query set(c.db, S("update Документы set Файл=:Ф, ИмяФайла=:И where ID=:ID"));
            set.bind(S("Ф"), shown).bind(S("И"), stored).bind(S("ID"), rows.integer(S("ID"))).exec();
        }
    }
}

}  // namespace

QString Context::programFile(const QString& relative) const
{
    return QDir(options.programDir).filePath(relative);
}

// The dispatchers' percent texts (a line for each payment type) were added
// as numbers and then made texts, which changes nothing in SQLite: the
// columns kept their numeric affinity, and a text that reads as a number
// ("10" with empty lines after it) was stored as that number. Each such
// column is made again as a text column, its values as the program read
// them (a whole number without its ".0"). The key the step looks for is
// written with them.
void dispatcherPercentTexts(Context& c)
{
    const QString table = S("Диспетчеры");
    const QStringList columns = {S("SumPercent"), S("WorkerPercent"), S("ProfitPercent")};
    for (const QString& column : c.server() ? QStringList() : columns) {
        Query info(c.db, S("select type from pragma_table_info('Диспетчеры') where name=:C"));
        info.bind(S("C"), column).open();
        if (info.eof())
            continue;
        const QString declared = info.str(S("type")).toLower();
        if (declared.contains(u"char") || declared.contains(u"clob") || declared.contains(u"text"))
            continue;
        db::ColumnDef text;
        text.name = column + S("Текст");
        text.kind = db::ColumnKind::Memo;
        c.db.exec(c.db.dialect().addColumn(table, text));
        c.db.exec(QStringLiteral("update Диспетчеры set %1Текст=case when typeof(%1)='real' and %1=cast(%1 as integer) "
                                 "then cast(cast(%1 as integer) as text) else cast(%1 as text) end")
                      .arg(column));
        c.db.exec(c.db.dialect().dropColumn(table, column));
        c.db.exec(QStringLiteral("alter table Диспетчеры rename column %1Текст to %1").arg(column));
    }
    Query done(c.db, S("select Ключ from Константы where Ключ='ПроцентыДиспетчеровТекстом'"));
    done.open();
    if (done.eof())
        c.db.exec(S("insert into Константы (Ключ, Значение) values ('ПроцентыДиспетчеровТекстом', '1')"));
}

Routine FindRoutine(const QString& name)
{
    static const QHash<QString, Routine> routines = {
        {S("profitFormulas"), &profitFormulas},
        {S("contractTypesFile"), &contractTypesFile},
        {S("paymentConditions"), &paymentConditions},
        {S("printCopies"), &printCopies},
        {S("documentPresets"), &documentPresets},
        {S("expenseBook"), &expenseBook},
        {S("stateEditorRight"), &stateEditorRight},
        {S("duplicateRights"), &duplicateRights},
        {S("clearFileStoreSettings"), &clearFileStoreSettings},
        {S("shipperRequisites"), &shipperRequisites},
        {S("firmRequisites"), &firmRequisites},
        {S("capacityToNumber"), &capacityToNumber},
        {S("contractBlanks"), &contractBlanks},
        {S("debtTemplate"), &debtTemplate},
        {S("paymentWording"), &paymentWording},
        {S("palletsToInteger"), &palletsToInteger},
        {S("foldInfoRows"), &foldInfoRows},
        {S("foldCardFileNames"), &foldCardFileNames},
        {S("dispatcherPercentTexts"), &dispatcherPercentTexts},
    };
    return routines.value(name, nullptr);
}

QList<std::pair<QString, db::ColumnDef>> RoutineColumnTypes(const QString& name)
{
    db::ColumnKind kind;
    QString column;
    if (name == u"capacityToNumber") {
        kind = db::ColumnKind::Double;
        column = S("ГП");
    } else if (name == u"palletsToInteger") {
        kind = db::ColumnKind::Integer;
        column = S("КЕ");
    } else {
        return {};
    }
    return {{S("Авто"), numberColumn(column, kind)}, {S("Прицепы"), numberColumn(column, kind)}};
}

bool IsReadOnlyFile(const QString& path)
{
    return !(QFile::permissions(path) & QFile::WriteOwner);
}

void SetReadOnly(const QString& path, bool readOnly)
{
    QFile::Permissions p = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    if (!readOnly)
        p |= QFile::WriteOwner | QFile::WriteUser;
    QFile::setPermissions(path, p);
}

}  // namespace kv::upgrade
