/*
 * Reads, checks and stores performers, and keeps the default mark and the active flag of their
 * rows. Both ways of saving follow one path: rights, cleaned name, required fields, category name
 * to key, duplicate checks, then a transaction that checks the name again, writes the row, logs
 * it, posts a notice and commits. The duplicate checks may ask the user a question, so they run
 * before the transaction opens. Deleting clears the active flag of the performer, its vehicles and
 * their drivers, and the list shows active rows only. A performer whose ID is 0 has not been
 * stored yet, and both saves set the ID after their insert.
 */
#include "performers/Performers.h"

#include "clients/Clients.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"

namespace kv {

namespace {

using db::Query;

// Serves both as the table name in the duplicate checks and as the subject of the notices, so the
// two must stay the same text.
const QString kPerformers = QStringLiteral("Исполнители");

const QString kNameTaken = QStringLiteral(
    "Исполнитель с данным наименованием <b>уже существует</b> в системе.<br>"
    "Если это другой исполнитель, допишите уточняющие слова в кратком названии,<br>"
    "чтобы наименование исполнителя было уникальным в справочнике.");
const QString kInnKppTaken = QStringLiteral("Исполнитель с данными ИНН и КПП <b>уже существует</b> в системе.");
const QString kPerformerGone = QStringLiteral("Исполнитель <b>удален</b> другим пользователем.");

// Fills what the performer's own row holds. Category and PayTypeIndex are left to Load, because
// the first needs the joined table and the second the cached pay types.
void readPerformer(const Query& q, Performer& p)
{
    p.ID = q.integer(QStringLiteral("ID"));
    p.Name = q.str(QStringLiteral("Исполнитель"));
    p.FullName = q.str(QStringLiteral("ИспПолнНаим"));
    p.Our = q.boolean(QStringLiteral("Наш"));
    p.Phone = q.str(QStringLiteral("ИспТел"));
    p.Fax = q.str(QStringLiteral("ИспФакс"));
    p.EMail = q.str(QStringLiteral("ИспEMAIL"));
    p.Notes = q.str(QStringLiteral("Примечание"));
    // One column holds both numbers; JoinInnKpp puts them together again on saving.
    const auto [inn, kpp] = SplitInnKpp(q.str(QStringLiteral("ИспИННКПП")));
    p.INN = inn;
    p.KPP = kpp;
    p.Code = q.integer(QStringLiteral("Код"));
    p.OGRN = q.str(QStringLiteral("ИспОГРН"));
    p.OKATO = q.str(QStringLiteral("ИспОКАТО"));
    p.OKPO = q.str(QStringLiteral("ИспОКПО"));
    p.Address = q.str(QStringLiteral("ИспАдрес"));
    p.FaktAddress = q.str(QStringLiteral("ИспФактАдрес"));
    p.PostAddress = q.str(QStringLiteral("ИспПочтАдрес"));
    p.BankAccount = q.str(QStringLiteral("ИспРС"));
    p.BankName = q.str(QStringLiteral("ИспБанк"));
    p.CorAccount = q.str(QStringLiteral("ИспКС"));
    p.BIK = q.str(QStringLiteral("ИспБИК"));
    p.Director = q.str(QStringLiteral("ИспВЛице"));
    p.Basis = q.str(QStringLiteral("ИспНаОсновании"));
    p.DirMark = q.str(QStringLiteral("ИспПодпись"));
}

// The columns of the full save, each bound under its own name.
const QStringList& savedColumns()
{
    // Save builds its insert and its update from this list, so a column added here also needs a
    // bind there, and a bind there needs its column here. The list is built once and handed out by
    // reference.
    static const QStringList c = {
        QStringLiteral("Исполнитель"),  QStringLiteral("ИспПолнНаим"),    QStringLiteral("Категория_ID"),
        QStringLiteral("Наш"),          QStringLiteral("Нал"),            QStringLiteral("ИспТел"),
        QStringLiteral("ИспФакс"),      QStringLiteral("ИспEMAIL"),       QStringLiteral("Примечание"),
        QStringLiteral("ИспИННКПП"),    QStringLiteral("ИспБезНДС"),      QStringLiteral("ИспОГРН"),
        QStringLiteral("ИспОКАТО"),     QStringLiteral("ИспОКПО"),        QStringLiteral("ИспАдрес"),
        QStringLiteral("ИспФактАдрес"), QStringLiteral("ИспПочтАдрес"),   QStringLiteral("ИспРС"),
        QStringLiteral("ИспБанк"),      QStringLiteral("ИспКС"),          QStringLiteral("ИспБИК"),
        QStringLiteral("ИспВЛице"),     QStringLiteral("ИспНаОсновании"), QStringLiteral("ИспПодпись"),
        QStringLiteral("PayType"),      QStringLiteral("Код"),
    };
    return c;
}

}  // namespace

// The order matters: a doubled apostrophe becomes a quotation mark before the remaining single
// ones are dropped, otherwise the pair would vanish too. ''Альфа'' turns into "Альфа", and O'Нил
// into OНил. Trimming comes last, so a space uncovered by a removed apostrophe goes as well.
QString CleanPerformerName(const QString& name)
{
    QString s = name;
    s.replace(u'\\', u'/');
    s.replace(QStringLiteral("''"), QStringLiteral("\""));
    s.remove(u'\'');
    return s.trimmed();
}

// The apostrophe and the backslash are characters CleanPerformerName would rewrite; the square
// brackets are refused here but pass through that function unchanged.
bool RefusedNameCharacter(QChar c)
{
    return c == u'\'' || c == u'[' || c == u']' || c == u'\\';
}

QString JoinInnKpp(const QString& inn, const QString& kpp)
{
    return ComposeInnKpp(inn.trimmed(), kpp.trimmed());
}

// Compares the first three characters only, so "УНП" and "УНП:" both give 1 and the labels of
// TaxNumberLabel map back to their codes. Any other text, an empty one included, counts as 0.
int TaxNumberKind(const QString& label)
{
    const QString head = label.left(3);
    if (head == u"УНП")
        return 1;
    if (head == u"БИН")
        return 2;
    return 0;
}

QString TaxNumberLabel(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("УНП:");
    case 2:
        return QStringLiteral("БИН:");
    // Code 0 and any code outside the known ones get the same label.
    default:
        return QStringLiteral("ИНН:");
    }
}

// The pattern works only in a query that says escape '!'. The text 5%_! becomes %5!%!_!!%, which
// finds exactly these characters anywhere in the column. An empty text gives %%, which matches
// every value that is not null, so callers must rule it out first.
QString LikeContainsLiteral(const QString& text)
{
    QString p = QStringLiteral("%");
    for (const QChar ch : text) {
        // The escape character has to be escaped itself, or it would swallow the character after
        // it.
        if (ch == u'%' || ch == u'_' || ch == u'!')
            p += u'!';
        p += ch;
    }
    p += u'%';
    return p;
}

// ---- Categories --------------------------------------------------------------

QStringList PerformerStore::Categories()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select Наименование from Категории order by Наименование"));
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.str(QStringLiteral("Наименование"));
    return names;
}

QString PerformerStore::NewCardCategory()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select Наименование, Умолчание from Категории order by Наименование"));
    q.open();
    // A single category is taken even without the default mark. With several, only a marked one is
    // taken, and with none marked the result is empty.
    QString chosen = q.recordCount() == 1 ? q.str(QStringLiteral("Наименование")) : QString();
    for (; !q.eof(); q.next()) {
        // There is no break, so if several categories are marked the last one by name wins.
        if (q.boolean(QStringLiteral("Умолчание")))
            chosen = q.str(QStringLiteral("Наименование"));
    }
    return chosen;
}

// Returns 0 for an unknown name, which both saves treat as a category not filled in. The
// connection is not checked here, since the callers have already done it.
int PerformerStore::categoryId(const QString& name)
{
    Query q(m_ctx.db(), QStringLiteral("select ID from Категории where Наименование=:Наименование"));
    q.bind(QStringLiteral("Наименование"), name).open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("ID"));
}

// ---- Reading -----------------------------------------------------------------

std::optional<Performer> PerformerStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    Query q(db);
    // The activity flag is not tested, so an inactive performer can still be loaded. The join
    // drops a performer whose category row is missing, hence the two further attempts below.
    q.add(QStringLiteral("select Исполнители.*, Наименование from Исполнители, Категории where Исполнители.ID=:ID"));
    q.add(QStringLiteral("and Категории.ID=Категория_ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty()) {
        // The category no longer exists: the card shows the first one.
        q.clear();
        q.add(QStringLiteral("select Исполнители.*, Наименование from Исполнители, Категории where Исполнители.ID=:ID"));
        // With an empty category table min(ID) is null and equals nothing, so this query finds no
        // row either and the plain select below takes over.
        q.add(QStringLiteral("and Категории.ID=(select min(ID) as ID from Категории)"));
        q.bind(QStringLiteral("ID"), id).open();
    }
    if (q.isEmpty()) {
        // No category at all.
        q.clear();
        q.sql(QStringLiteral("select * from Исполнители where ID=:ID")).bind(QStringLiteral("ID"), id).open();
        // Only here is it certain that the performer's own row does not exist.
        if (q.isEmpty())
            return std::nullopt;
    }
    Performer p;
    readPerformer(q, p);
    // The last of the three queries does not select this column, so the category then stays empty
    // and Save will require one.
    p.Category = q.hasField(QStringLiteral("Наименование")) ? q.str(QStringLiteral("Наименование")) : QString();
    p.PayTypeIndex = GetPayTypeForField(q.integer(QStringLiteral("PayType")),
                                        int(m_ctx.caches().PAY_TYPE.size()) - 1);
    return p;
}

// A performer that is not found counts as not verified.
bool PerformerStore::Verified(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select Verified from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return !q.isEmpty() && q.boolean(QStringLiteral("Verified"));
}

// The conditions known without a query come first: a new card, the option switched off, or a user
// with the right is never locked. The database is asked only when none of them settles it.
bool PerformerStore::LockedByVerification(int id)
{
    if (id == 0 || !m_ctx.options().system.EnableCheckWorkers || m_ctx.rights().ACCESS_VERIFIED_EDIT)
        return false;
    m_ctx.CheckConnection();
    return Verified(id);
}

// A new card needs the right to create, a stored performer the right to edit. The verification
// lock applies to stored performers only.
bool PerformerStore::Editable(int id)
{
    if (id == 0)
        return m_ctx.rights().ACCESS_EDITOR_WRK;
    return m_ctx.rights().ACCESS_EDITOR_WRK_EDIT && !LockedByVerification(id);
}

// ---- Saving ------------------------------------------------------------------

std::optional<PerformerSaveResult> PerformerStore::checkDuplicates(const Performer& p, bool newRow, bool quick)
{
    // An empty return value means that saving may go on; a result means that the caller must stop
    // and return it. The performer's own ID is passed along, so that a stored row does not count
    // as its own duplicate.
    const catalogue::UniqueName rule{kPerformers, QStringLiteral("Исполнитель"), QStringLiteral("Активно"), {}, {}};
    if (catalogue::NameTaken(m_ctx.db(), rule, p.Name, p.ID))
        return PerformerSaveResult{false, catalogue::Duplicate(newRow || quick, kNameTaken)};
    // The taxpayer rule of the clients, the one rule for both.
    if (TaxpayerTaken(m_ctx.db(), kPerformers, QStringLiteral("ИспИННКПП"), p.INN, p.KPP, p.ID)) {
        // Chooses the wording for creating or for saving; it does not change what is checked.
        const bool creating = newRow || quick;
        // A taken name is always refused, but a taken INN and KPP pair is refused only while the
        // option is off. With the option on the user decides.
        if (!m_ctx.options().system.EnableDuplicates)
            return PerformerSaveResult{false, catalogue::Duplicate(creating, kInnKppTaken)};
        const QString title = creating ? QStringLiteral("Подтверждение создания") : QStringLiteral("Подтверждение сохранения");
        // Declining stops the save without a refusal text, since the user has just made that
        // choice.
        if (!m_ctx.messages().AskQuestion(title, kInnKppTaken + QStringLiteral("<br>Вы действительно хотите <b>создать исполнителя?</b>")))
            return PerformerSaveResult{};
    }
    return std::nullopt;
}

// The value comes from the stored row because Save does not write this column and so cannot take
// it from the card. Text of spaces alone counts as missing.
bool PerformerStore::PayCondMissing(int id)
{
    Query q(m_ctx.db(), QStringLiteral("select PayCond from Исполнители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.str(QStringLiteral("PayCond")).trimmed().isEmpty();
}

PerformerSaveResult PerformerStore::Save(Performer& p, bool createdInCard,
                                         const std::function<void(int performerId)>& storeWith, bool payCondRequired)
{
    m_ctx.CheckConnection();
    // Remembered now because p.ID is filled in after the insert, while the log and the notice
    // still have to tell creation from change.
    const bool isNew = p.ID == 0;
    // A performer created in this same card is judged as a new one: the right to create is enough
    // to go on editing it, and the verification lock is not applied.
    if (!Editable(createdInCard ? 0 : p.ID))
        return {false, catalogue::AccessDenied()};
    // Cleaning comes before the empty check, so a name made only of apostrophes or spaces is
    // refused as not filled in.
    p.Name = CleanPerformerName(p.Name);
    if (p.Name.isEmpty() || p.Category.isEmpty())
        return {false, catalogue::RequiredFields()};
    const SystemOptions& options = m_ctx.options().system;
    if (options.RequiredPhone && p.Phone.trimmed().isEmpty())
        return {false, {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не заполнен <b>номер телефона</b>.")}};
    if (options.RequiredMail && p.EMail.trimmed().isEmpty())
        return {false, {QStringLiteral("Ошибка заполнения"), QStringLiteral("Не заполнен <b>адрес электронной почты</b>.")}};
    // A performer without a row cannot have payment conditions stored yet, so a new one is refused
    // without a query.
    if (payCondRequired && (isNew || PayCondMissing(p.ID)))
        return {false, {QStringLiteral("Ошибка заполнения"), client_texts::NoPayCond}};
    // Changes the caller's object as well, so the card can show the full name that was stored.
    if (p.FullName.trimmed().isEmpty())
        p.FullName = p.Name;
    db::Database& db = m_ctx.db();
    const int category = categoryId(p.Category);
    // The name was filled in but matches no category, for instance because it was renamed while
    // the card was open.
    if (category == 0)
        return {false, catalogue::RequiredFields()};
    if (std::optional<PerformerSaveResult> r = checkDuplicates(p, isNew, false))
        return *r;

    // Opened only after the possible question to the user, so that no transaction waits for an
    // answer. The returns below leave before the commit.
    db::Transaction tr(db);
    // A card whose performer another workstation deleted meanwhile stays
    // open with what was typed; no list would show the row it updated.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kPerformers, p.ID, kPerformerGone))
            return {false, gone};
    // Checked again inside the transaction: another workstation may have
    // stored the name while the question was open.
    const catalogue::UniqueName rule{kPerformers, QStringLiteral("Исполнитель"), QStringLiteral("Активно"), {}, {}};
    if (catalogue::NameTaken(db, rule, p.Name, p.ID))
        return {false, catalogue::Duplicate(isNew, kNameTaken)};
    Query q(db);
    const QStringList& columns = savedColumns();
    if (isNew) {
        q.add(QStringLiteral("insert into Исполнители (%1)").arg(columns.join(QStringLiteral(", "))));
        // The opening colon serves the first name and the separator brings one for each further
        // name: columns A and B give (:A, :B).
        q.add(QStringLiteral("values (:%1)").arg(columns.join(QStringLiteral(", :"))));
    } else {
        QStringList sets;
        // Gives pairs such as Код=:Код, so the update has the same placeholders as the insert and
        // one chain of binds serves both.
        for (const QString& c : columns)
            sets << c + QStringLiteral("=:") + c;
        q.add(QStringLiteral("update Исполнители set %1").arg(sets.join(QStringLiteral(", "))));
        q.add(QStringLiteral("where ID=:ID"));
        // Bound in this branch only, because the insert has no such placeholder.
        q.bind(QStringLiteral("ID"), p.ID);
    }
    // One choice is stored in three columns: PayType takes the value itself, Нал is true for 0 and
    // ИспБезНДС is true for 2. With any other value both flags are false, so the three cannot
    // contradict each other.
    const int payType = GetPayTypeForBase(p.PayTypeIndex);
    const db::Dialect& d = db.dialect();
    q.bind(QStringLiteral("Исполнитель"), p.Name)
        .bind(QStringLiteral("ИспПолнНаим"), p.FullName)
        .bind(QStringLiteral("Категория_ID"), category)
        .bind(QStringLiteral("Наш"), d.GetBool(p.Our))
        .bind(QStringLiteral("Нал"), d.GetBool(payType == 0))
        .bind(QStringLiteral("ИспТел"), p.Phone)
        .bind(QStringLiteral("ИспФакс"), p.Fax)
        .bind(QStringLiteral("ИспEMAIL"), p.EMail)
        .bind(QStringLiteral("Примечание"), p.Notes)
        .bind(QStringLiteral("ИспИННКПП"), JoinInnKpp(p.INN, p.KPP))
        .bind(QStringLiteral("ИспБезНДС"), d.GetBool(payType == 2))
        .bind(QStringLiteral("ИспОГРН"), p.OGRN)
        .bind(QStringLiteral("ИспОКАТО"), p.OKATO)
        .bind(QStringLiteral("ИспОКПО"), p.OKPO)
        .bind(QStringLiteral("ИспАдрес"), p.Address)
        .bind(QStringLiteral("ИспФактАдрес"), p.FaktAddress)
        .bind(QStringLiteral("ИспПочтАдрес"), p.PostAddress)
        .bind(QStringLiteral("ИспРС"), p.BankAccount)
        .bind(QStringLiteral("ИспБанк"), p.BankName)
        .bind(QStringLiteral("ИспКС"), p.CorAccount)
        .bind(QStringLiteral("ИспБИК"), p.BIK)
        .bind(QStringLiteral("ИспВЛице"), p.Director)
        .bind(QStringLiteral("ИспНаОсновании"), p.Basis)
        .bind(QStringLiteral("ИспПодпись"), p.DirMark)
        .bind(QStringLiteral("PayType"), payType)
        .bind(QStringLiteral("Код"), p.Code);
    q.exec();
    // Read right after the insert, before the callback and the log get a chance to insert rows of
    // their own.
    if (isNew)
        p.ID = int(q.lastInsertId());
    // The caller's own storing runs before the commit and gets a valid ID even for a performer
    // inserted a moment ago.
    if (storeWith)
        storeWith(p.ID);
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание Исполнителя ") : QStringLiteral("Редактирование Исполнителя ")) + p.Name);
    m_ctx.notices().post({kPerformers, p.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {true, {}};
}

// Stores just the name and the category, enough to give the performer an ID. One that already has
// an ID is left untouched and reported as saved, so repeated calls do not create a second row.
PerformerSaveResult PerformerStore::QuickSave(Performer& p)
{
    if (p.ID != 0)
        return {true, {}};
    m_ctx.CheckConnection();
    if (!Editable(0))
        return {false, catalogue::AccessDenied()};
    p.Name = CleanPerformerName(p.Name);
    if (p.Name.isEmpty())
        return {false, {QStringLiteral("Ошибка заполнения"), QStringLiteral("Необходимо заполнить наименование исполнителя.")}};
    if (p.Category.isEmpty())
        return {false, {QStringLiteral("Ошибка заполнения"), QStringLiteral("Необходимо указать категорию исполнителя.")}};
    db::Database& db = m_ctx.db();
    const int category = categoryId(p.Category);
    if (category == 0)
        return {false, {QStringLiteral("Ошибка заполнения"), QStringLiteral("Необходимо указать категорию исполнителя.")}};
    if (std::optional<PerformerSaveResult> r = checkDuplicates(p, true, true))
        return *r;
    db::Transaction tr(db);
    const catalogue::UniqueName rule{kPerformers, QStringLiteral("Исполнитель"), QStringLiteral("Активно"), {}, {}};
    // No ID to leave out is passed here, because this performer has no row yet.
    if (catalogue::NameTaken(db, rule, p.Name))
        return {false, catalogue::Duplicate(true, kNameTaken)};
    Query q(db, QStringLiteral("insert into Исполнители (Исполнитель, Категория_ID) values (:Исполнитель, :Категория_ID)"));
    q.bind(QStringLiteral("Исполнитель"), p.Name).bind(QStringLiteral("Категория_ID"), category).exec();
    // From now on Save takes its update branch for this object and fills in the remaining columns.
    p.ID = int(q.lastInsertId());
    m_ctx.SaveToLog(QStringLiteral("Создание Исполнителя ") + p.Name);
    m_ctx.notices().post({kPerformers, p.ID, Change::Kind::Created});
    tr.commit();
    return {true, {}};
}

// A looser test than the one made on saving: it finds the text anywhere in the joined numbers of
// active performers, so 123 is also found in 51234. A blank number is never taken, which also
// keeps the match-all pattern out of the query.
bool PerformerStore::InnTaken(const QString& inn, int exceptId)
{
    if (inn.trimmed().isEmpty())
        return false;
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID from Исполнители where ИспИННКПП like :Номер escape '!' and Активно=:Активно"));
    q.bind(QStringLiteral("Номер"), LikeContainsLiteral(inn.trimmed()))
        .bind(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    // The condition and its value are added together, since the placeholder exists only when there
    // is a performer to leave out.
    if (exceptId != 0) {
        q.add(QStringLiteral("and ID<>:ID"));
        q.bind(QStringLiteral("ID"), exceptId);
    }
    q.open();
    return !q.isEmpty();
}

// ---- The list ------------------------------------------------------------------

QList<PerformerRow> PerformerStore::List(const SqlCondition& condition)
{
    m_ctx.CheckConnection();
    QVariantMap values;
    QString text = QStringLiteral("select ID, Исполнитель, ИспТел, ИспИННКПП, Умолчание from Исполнители where Активно=:Активно");
    // The condition renders its values into this same map, so it must not use this name for a
    // placeholder of its own.
    values.insert(QStringLiteral("Активно"), m_ctx.dialect().GetBool(true));
    // Without the parentheses a condition with "or" would escape the activity test: "active and a
    // or b" also lets in inactive rows that meet b.
    if (!condition.isEmpty())
        text += QStringLiteral("\nand (") + condition.render(values) + u')';
    text += QStringLiteral("\norder by Исполнитель");
    Query q(m_ctx.db(), text);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    QList<PerformerRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("ИспТел")),
                     q.str(QStringLiteral("ИспИННКПП")), q.boolean(QStringLiteral("Умолчание"))});
    return rows;
}

Refusal PerformerStore::SetDefault(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_WRK_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Taken before the row is checked and marked, so both steps happen under the lock.
    catalogue::LockForDefault(db, QStringLiteral("Исполнители"));
    // An inactive performer is not in the list, so it must not become the default either.
    Query active(db, QStringLiteral("select ID from Исполнители where ID=:ID and Активно=:Да"));
    active.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    if (active.isEmpty())
        return catalogue::NotStored(kPerformerGone);
    catalogue::MarkDefault(db, QStringLiteral("Исполнители"), id);
    // The mark may move from one row to another, so the whole list is reloaded instead of naming a
    // single ID.
    m_ctx.notices().post({kPerformers, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal PerformerStore::ClearDefault()
{
    if (!m_ctx.rights().ACCESS_EDITOR_WRK_EDIT)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // The ID 0 belongs to no stored performer, so no row ends up with the mark.
    catalogue::MarkDefault(db, QStringLiteral("Исполнители"), 0);
    m_ctx.notices().post({kPerformers, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

// Clears flags instead of removing rows, in one transaction for the performer, its vehicles and
// their drivers. The name is read first because the log needs it.
Refusal PerformerStore::Delete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_WRK_DEL)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QVariant no = db.dialect().GetBool(false);
    db::Transaction tr(db);
    Query name(db, QStringLiteral("select Исполнитель from Исполнители where ID=:ID"));
    name.bind(QStringLiteral("ID"), id).open();
    // An unknown ID ends without a refusal and without a log entry or a notice, as there is
    // nothing to change.
    if (name.isEmpty())
        return {};
    // Drivers have no direct link to the performer here; they are reached through its vehicles,
    // whether these are active or not.
    Query drivers(db);
    drivers.add(QStringLiteral("update Водители set Активно=:Нет where Авто_ID in (select ID from Авто where Исполнитель_ID=:ID)"));
    drivers.bind(QStringLiteral("Нет"), no).bind(QStringLiteral("ID"), id).exec();
    Query(db, QStringLiteral("update Авто set Активно=:Нет where Исполнитель_ID=:ID"))
        .bind(QStringLiteral("Нет"), no)
        .bind(QStringLiteral("ID"), id)
        .exec();
    Query(db, QStringLiteral("update Исполнители set Активно=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), no)
        .bind(QStringLiteral("ID"), id)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление исполнителя ") + name.str(QStringLiteral("Исполнитель")));
    m_ctx.notices().post({kPerformers, id, Change::Kind::Deleted});
    // Any number of vehicles and drivers may have changed, so their lists are reloaded as a whole,
    // while the performer is named by its ID.
    m_ctx.notices().post({QStringLiteral("Авто"), 0, Change::Kind::Reloaded});
    m_ctx.notices().post({QStringLiteral("Водители"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

}  // namespace kv
