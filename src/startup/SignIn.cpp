/*
 * Decides whether a user may enter the program and fills the Session when the answer is yes.
 * LoadPrefill prepares the sign-in box from the row kept for this computer and from the secret
 * store; the box then comes back to SignIn with the login and password typed in. SignIn checks the
 * credentials, the access limits, the workstation and the user's session mark in that order, and
 * returns a message to show on refusal or nullopt on success. Database changes are made in one
 * transaction, and the secret store is written only after it is committed. The database keeps the
 * login and the tick, the store keeps the password.
 */
#include "startup/SignIn.h"

#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "platform/sys/SystemInfo.h"

namespace kv {

using db::Query;

// otherInstanceRunning is a function, not a value, so the search for another copy happens at the
// moment of sign-in. SignIn skips that check when the function is empty.
Workstation Workstation::current()
{
    Workstation w;
    w.computerName = GetComputerNetName();
    w.workstationId = GetWorkstationID();
    w.otherInstanceRunning = [] { return FindOtherInstance() != 0; };
    return w;
}

// secrets may be null, meaning that there is no password store; each use tests for it. secretScope
// becomes the first part of every key in the store.
SignInService::SignInService(db::Database& db, bool internetServer, bool terminalMode, Workstation workstation,
                             SecretStore* secrets, QString secretScope)
    : m_db(db),
      m_internetServer(internetServer),
      m_terminalMode(terminalMode),
      m_ws(std::move(workstation)),
      m_secrets(secrets),
      m_secretScope(std::move(secretScope))
{
}

SignInMessage SignInService::emptyFields()
{
    return {QStringLiteral("Авторизация пользователя"),
            QStringLiteral("Для входа в программу необходимо ввести <b>логин</b> и <b>пароль</b>.")};
}

// One text serves an unknown login, a wrong password and a user deactivated during the sign-in, so
// the answer does not tell which it was.
SignInMessage SignInService::wrongCredentials()
{
    return {QStringLiteral("Авторизация пользователя"),
            QStringLiteral("<b>Неверный логин или пароль!</b><br>Проверьте правильность написания логина.<br>"
                           "Убедитесь, что пароль вводится на нужном языке.<br>Посмотрите, не нажат ли [Caps Lock].")};
}

SignInMessage SignInService::secondCopy()
{
    return {QStringLiteral("Техническое ограничение"),
            QStringLiteral("<b>Один экземпляр</b> программы <b>уже открыт</b> на данном рабочем месте.<br><br>"
                           "Дополнительная авторизация с этого компьютера невозможна.")};
}

SignInMessage SignInService::sessionLocked()
{
    return {QStringLiteral("Техническое ограничение"),
            QStringLiteral("Данный <b>пользователь</b> уже находится <b>в системе</b>.<br><br>"
                           "Если получилось <b>некорректное завершение работы</b> под этой учетной записью<br>"
                           "на другом ПК, — выполните <b>авторизацию</b> и <b>выход</b> на том же компьютере.")};
}

SignInMessage SignInService::badScope()
{
    return {QStringLiteral("Авторизация пользователя"),
            QStringLiteral("<b>Ограничения доступа</b> этого пользователя заданы неверно.<br>"
                           "Вход невозможен. Обратитесь к администратору.")};
}

// The login is lowered so that its spelling does not matter: with the scope "s", both "Anna" and
// "ANNA" lead to "s|anna". Reading, writing and removing must all use this key, or a kept password
// would not be found again.
QString SignInService::secretKey(const QString& login) const
{
    return m_secretScope + u'|' + login.toLower();
}

// Works out what the sign-in box shows at the start. A computer without a name has no row of its
// own, so it gets the defaults.
SignInService::Prefill SignInService::LoadPrefill(SettingsStore& settings)
{
    Prefill p;
    if (m_ws.computerName.isEmpty())
        return p;
    if (settings.LoadConstantValue(QStringLiteral("NoSavePassword")) == u"1")
        p.savePasswordVisible = false;
    // loginTag means that the login may not be shown by itself. If saving passwords is off as
    // well, nothing could be prefilled and the row is not read.
    if (settings.LoadConstantValue(QStringLiteral("NoSaveLogin")) == u"1") {
        p.loginTag = true;
        if (!p.savePasswordVisible)
            return p;
    }
    Query q(m_db, QStringLiteral("select * from Автовход where PCNetName=:PCNetName"));
    q.bind(QStringLiteral("PCNetName"), m_ws.computerName);
    q.open();
    if (!q.eof()) {
        const QString login = q.str(QStringLiteral("UserLogin"));
        if (p.savePasswordVisible) {
            p.savePasswordChecked = q.boolean(QStringLiteral("SavePassword"));
            // A ticked row shows the login even when loginTag is set, because a remembered
            // password needs its login. With the tick off, loginTag decides.
            if (p.savePasswordChecked) {
                p.login = login;
                if (m_secrets)
                    p.password = m_secrets->read(secretKey(login)).value_or(QString());
            } else if (!p.loginTag) {
                p.login = login;
            }
        } else if (!p.loginTag) {
            p.login = login;
        }
    }
    // The focus goes to the first thing still missing: the login if both fields are empty,
    // otherwise the password. If the store gave no password, the login is filled in and the
    // password field gets the focus.
    if (!p.login.isEmpty() && !p.password.isEmpty())
        p.focus = Prefill::Focus::Remember;
    else if (p.login.isEmpty() && p.password.isEmpty())
        p.focus = Prefill::Focus::Login;
    else
        p.focus = Prefill::Focus::Password;
    return p;
}

// Returns nullopt on success. session and favorites are written only after the commit, so a
// refusal leaves the caller's objects as they were. box must carry the state of the tick at the
// moment of signing in, since it decides what is remembered.
std::optional<SignInMessage> SignInService::SignIn(const QString& login, const QString& password,
                                                   const Prefill& box, Session& session, QStringList* favorites,
                                                   const QDateTime& now)
{
    if (login.isEmpty() || password.isEmpty())
        return emptyFields();

    // The user by login among active users; the password against its hash.
    Query u(m_db, QStringLiteral("select * from Пользователи where Логин=:Логин and Active=:Active order by ID"));
    u.bind(QStringLiteral("Логин"), login).bind(QStringLiteral("Active"), m_db.dialect().GetBool(true));
    u.open();
    bool found = false;
    // Several active users may share a login; the first by ID whose password fits is taken. With
    // IDs 3 and 8 and a password that fits only 8, user 8 signs in. The break leaves u on that
    // row, and the fields for the session are read from it later.
    for (; !u.eof(); u.next()) {
        if (verifyPassword(u.str(QStringLiteral("Пароль")), password)) {
            found = true;
            break;
        }
    }
    if (!found)
        return wrongCredentials();

    const int n = u.integer(QStringLiteral("ID"));
    // A column missing from the table reads as false here and as empty in text below, so a
    // database without it can still be used.
    auto flag = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        return u.hasField(c) && u.boolean(c);
    };
    auto text = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        return u.hasField(c) ? u.str(c) : QString();
    };

    const UserScopeSource limits = ReadUserScope(u);
    // Limits that cannot be turned into a scope refuse the sign-in, so a user does not get in with
    // limits that were not understood.
    const std::optional<DataScope> scope = DataScope::fromSource(limits);
    if (!scope)
        return badScope();

    // Workstation and session rules, outside terminal mode.
    if (!m_terminalMode && !m_internetServer && m_ws.otherInstanceRunning && m_ws.otherInstanceRunning())
        return secondCopy();

    // The session mark is read and set in one transaction that holds the
    // user's row (the file's write lock; the row itself on the server), so
    // two workstations signing in at once cannot both find it free.
    db::Transaction tx(m_db);
    Query mine(m_db, QStringLiteral("select * from Пользователи where ID=:ID") + m_db.dialect().forUpdate());
    mine.bind(QStringLiteral("ID"), n).open();
    // Deleted or deactivated meanwhile (on another workstation, between the
    // look-up above and this lock).
    if (mine.eof() || !mine.boolean(QStringLiteral("Active")))
        return wrongCredentials();
    // Terminal mode skips only the check of the mark; the mark itself is still set below.
    if (!m_terminalMode) {
        const int st = mine.hasField(QStringLiteral("ST")) ? mine.integer(QStringLiteral("ST")) : 0;
        const QString pc = mine.hasField(QStringLiteral("PC")) ? mine.str(QStringLiteral("PC")) : QString();
        // A mark left by this same workstation does not block, so after a crash the user can sign
        // in again on the same computer at once.
        if (st != 0 && pc != m_ws.workstationId) {
            Query last(m_db);
            last.add(QStringLiteral("select max(ДатаВремя) as ДатаВремя from Протокол"));
            // The user's log entry with the highest ID tells when they were last active, whatever
            // the dates of earlier entries are.
            last.add(QStringLiteral("where ID=(select max(ID) as ID from Протокол where User_ID=:User_ID)"));
            last.bind(QStringLiteral("User_ID"), n);
            last.open();
            const QDateTime at = last.eof() ? QDateTime() : last.dateTime(QStringLiteral("ДатаВремя"));
            // The log is stamped by the database's clock (a server's may run
            // in another time zone than this computer's): its age is told by
            // the same clock.
            QDateTime clock = now;
            // A valid time passed by the caller is used as it is; otherwise the database is asked.
            if (!clock.isValid()) {
                Query dbNow(m_db, QStringLiteral("select Now() as N"));
                dbNow.open();
                clock = dbNow.dateTime(QStringLiteral("N"));
            }
            // The division drops the fraction, so the mark holds for just under two hours: 7199
            // seconds give 1 and refuse, 7200 give 2 and release it. qAbs treats an entry dated
            // ahead of the clock alike. Without a usable date on either side the mark stands.
            if (!at.isValid() || !clock.isValid() || qAbs(at.secsTo(clock)) / 3600 <= 1)
                return sessionLocked();
            Query free(m_db, QStringLiteral("update Пользователи set ST=0 where ID=:ID"));
            free.bind(QStringLiteral("ID"), n).exec();
        }
    }

    Query mark(m_db, QStringLiteral("update Пользователи set ST=1, PC=:PC where ID=:ID"));
    mark.bind(QStringLiteral("PC"), m_ws.workstationId).bind(QStringLiteral("ID"), n).exec();

    // The user's rows in UseNow are deleted in the same transaction that takes the session mark.
    Query marks(m_db, QStringLiteral("delete from UseNow where User_ID=:User_ID"));
    marks.bind(QStringLiteral("User_ID"), n).exec();

    // False when the computer has no name to serve as the key, or when saving is off for both
    // password and login. In the second case LoadPrefill would not read the row either.
    const bool rememberHere = (box.savePasswordVisible || !box.loginTag) && !m_ws.computerName.isEmpty();
    if (rememberHere)
        rememberLogin(login, box);
    tx.commit();

    session.UserID = n;
    session.Status_ID = u.integer(QStringLiteral("Status_ID"));
    session.UserLogin = u.str(QStringLiteral("Логин"));
    session.UserFullName = u.str(QStringLiteral("ФИО"));
    session.SumMonLimit = u.hasField(QStringLiteral("SumMonLimit")) ? u.number(QStringLiteral("SumMonLimit")) : 0;
    session.UserGroup = scope->ordersText();
    session.UserCond = scope->clientsText();
    session.UserFirmList = scope->firmListText();
    session.Limits = limits;
    session.PreorderLimit = flag("PreorderLimit");
    session.HideContacts = flag("HideContacts");
    session.WorkstationID = m_ws.workstationId;
    // favorites may be null when the caller does not want them. The field holds one entry per line
    // with either kind of line end, and blank lines are dropped: "A", an empty line and "B" give
    // two entries.
    if (favorites) {
        QString fav = text("Favorites");
        fav.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        *favorites = fav.split(u'\n', Qt::SkipEmptyParts);
    }

    // The keyring is asked only after the commit: it may wait for the user,
    // and the database must not stay locked meanwhile.
    if (rememberHere)
        rememberPassword(login, password, box);
    else if (m_secrets && !box.savePasswordVisible)
        m_secrets->remove(secretKey(login));  // saving is off: what was kept goes
    return std::nullopt;
}

// The tick counts only while its box is shown. The flag in the database and the write to the store
// both go by this answer, so they follow the same choice.
bool SignInService::keepsPassword(const Prefill& box)
{
    return box.savePasswordVisible && box.savePasswordChecked;
}

// Runs inside SignIn's transaction, so the row is committed together with the session mark. The
// caller has made sure that the computer name, the key of the row, is not empty.
void SignInService::rememberLogin(const QString& login, const Prefill& box)
{
    // One row per computer (its key), whoever writes it at the same moment.
    // The password itself never goes to the shared database.
    Query q(m_db, m_db.dialect().upsert(QStringLiteral("Автовход"), {QStringLiteral("PCNetName")},
                                        {QStringLiteral("UserLogin"), QStringLiteral("UserPassword"),
                                         QStringLiteral("SavePassword")}));
    q.bind(QStringLiteral("PCNetName"), m_ws.computerName)
        .bind(QStringLiteral("UserLogin"), login)
        .bind(QStringLiteral("UserPassword"), QString())
        .bind(QStringLiteral("SavePassword"), m_db.dialect().GetBool(keepsPassword(box)));
    q.exec();
}

// Not a refusal: it concerns a sign-in that succeeded but whose password could not be kept, the
// case recorded in m_passwordNotRemembered.
SignInMessage SignInService::passwordNotRememberedMessage()
{
    return {QStringLiteral("Вход в систему"),
            QStringLiteral("<b>Пароль не запомнен</b>: на этом компьютере нет доступного хранилища паролей.<br>"
                           "При следующем входе пароль нужно будет ввести снова.")};
}

// Called after the commit, so a failure here does not undo the sign-in; it is only noted in
// m_passwordNotRemembered, which is cleared first so that an earlier attempt does not show
// through.
void SignInService::rememberPassword(const QString& login, const QString& password, const Prefill& box)
{
    m_passwordNotRemembered = false;
    if (!m_secrets) {
        // Without a store there is something to report only if the user asked for the password to
        // be kept.
        m_passwordNotRemembered = keepsPassword(box);
        return;
    }
    if (keepsPassword(box)) {
        if (!m_secrets->write(secretKey(login), password)) {
            m_passwordNotRemembered = true;
            // No store answered: nothing is remembered, so nothing is prefilled.
            Query off(m_db, QStringLiteral("update Автовход set SavePassword=:SavePassword where PCNetName=:PCNetName"));
            off.bind(QStringLiteral("SavePassword"), m_db.dialect().GetBool(false))
                .bind(QStringLiteral("PCNetName"), m_ws.computerName)
                .exec();
        }
    } else {
        // Signing in with the tick off also forgets a password kept earlier for this login.
        m_secrets->remove(secretKey(login));
    }
}

}  // namespace kv
