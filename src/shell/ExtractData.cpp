/*
 * Fills in requisites and talks to outside services for the windows: company and bank look-up,
 * vehicle tracking, the FTP file store and the cargo insurer. Results are left in the object's own
 * fields, and many failures are shown to the user at once, so callers mostly get a plain yes or
 * no. Network calls run through net::Waiting, which does the work off the window's thread and
 * returns its result here. Tracking needs a session in WialonSID first and a unit in
 * WialonObjectID second; trackingStart sees to both. Requests that carry the tracking token, the
 * session or the insurer's PIN are refused for hosts set to plain http.
 */
#include "shell/ExtractData.h"

#include "shell/ServiceSecrets.h"

#include "platform/db/Query.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/CompanyLookup.h"
#include "shell/Tracking.h"

#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <utility>

namespace kv {

namespace {

const QString kRequestErrorTitle = QStringLiteral("Ошибка запроса");
// A service that carries a credential, its host set to plain http.
const QString kPlainHttpRefused =
    QStringLiteral("Адрес сервиса %1 задан с <b>http://</b>: данные доступа не передаются по незащищенному "
                   "соединению.<br>Укажите адрес с https:// в config.ini.");
// Stands in BossMark as a line to sign on when the firm has no DirMark.
const QString kNoSignatory = QStringLiteral("_________________");

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// A local path the file store writes: its file name plain, no ".." part.
bool plainLocalPath(const QString& path)
{
    if (path.isEmpty() || !net::FtpClient::IsPlainName(QFileInfo(path).fileName()))
        return false;
    // Both kinds of slash count as separators, and only a whole part equal to ".." is refused:
    // "docs\..\a.pdf" fails, while "a..b/c.pdf" passes this test.
    for (const QString& part : QString(path).replace(u'\\', u'/').split(u'/')) {
        if (part == u"..")
            return false;
    }
    return true;
}

}  // namespace

// "host:2121" gives "host" and "2121"; without a colon the port is "21". At most five characters
// are taken for the port, enough for 65535. Whether they form a number is checked later, in
// FileStoreOptions.
QPair<QString, QString> SplitFtpHost(const QString& entry)
{
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0)
        return {entry, QStringLiteral("21")};
    return {entry.left(colon), entry.mid(colon + 1, 5)};
}

ExtractData::ExtractData(AppContext& ctx) : m_ctx(ctx)
{
    const DesktopEnvironment& env = ctx.env();
    // Without InternetServer the FTP fields keep their initial values. An empty FTPServer makes
    // the FTP calls report a failed connection without trying one.
    if (env.InternetServer) {
        const auto [host, port] = SplitFtpHost(env.Config[5]);
        FTPServer = host;
        FTPPort = port;
        FTPLogin = env.Config[6];
        FTPPass = env.Config[7];
    }
}

ExtractData::~ExtractData() = default;

void ExtractData::info(const QString& title, const QString& html)
{
    m_ctx.messages().ShowInformation(title, html);
}

// Masks the insurer's PIN, the tracking token and the session in a text meant for the screen. It
// knows only the values held at this moment, so it has to run before they are cleared or replaced.
QString ExtractData::secretFree(QString text) const
{
    // Each as typed and as it goes in an address (percent-encoded).
    for (const QString& secret : {Pin, m_token, WialonSID}) {
        // An empty string would match between all characters, and a very short one would star out
        // ordinary text. Both spellings are needed: "ab/cd" stands in an address as "ab%2Fcd",
        // which the first replacement does not find.
        if (secret.size() >= 4) {
            text.replace(secret, QStringLiteral("***"));
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("***"));
        }
    }
    return text;
}

// ---- Requisites parser ------------------------------------------------------

void ExtractData::ClearFields()
{
    Requisites::ClearFields();
    MEMO.clear();
}

// The fields are emptied before the new text is looked at, so a clipboard without requisites also
// wipes the previous ones. ClearFields must come before MEMO is filled, since it clears MEMO too.
void ExtractData::ExtractClipboard(const QString& clipboardText)
{
    ClearFields();
    MEMO = SplitLines(clipboardText);
    // Requisites take at least two lines; a single line is answered with the message.
    // ExtractBtnTag records which of the two happened, 1 for parsed and 0 for refused.
    if (MEMO.size() > 1) {
        ExtractBtnTag = 1;
        ExtractBtnClick();
        return;
    }
    ExtractBtnTag = 0;
    info(QStringLiteral("Сообщение"), QStringLiteral("<b>Буфер обмена не содержит реквизитов</b> для автозаполнения."));
}

void ExtractData::ExtractBtnClick()
{
    ExtractRequisites(MEMO, *this);
}

// ---- Names, addresses, phones -------------------------------------------------

void ExtractData::GetSeparateName(const QString& s)
{
    const SeparateName n = kv::GetSeparateName(s);
    CurSurname = n.CurSurname;
    CurName = n.CurName;
    CurLastName = n.CurLastName;
}

void ExtractData::GerSeparateAddress(const QString& s)
{
    const SeparateAddress a = kv::GerSeparateAddress(s);
    CurArea = a.CurArea;
    CurCity = a.CurCity;
    CurLocality = a.CurLocality;
    CurStreet = a.CurStreet;
    CurHouse = a.CurHouse;
    CurBuilding = a.CurBuilding;
    CurRoom = a.CurRoom;
}

// Returns the number to keep, either s itself or its standard form. The question is put only when
// the two differ, so a number already in standard form never brings up a dialog; a "no" keeps the
// number as typed.
QString ExtractData::GetPhoneNumber(const QString& s)
{
    if (s.isEmpty())
        return s;
    // The option as the settings page holds it now (stored only at exit); no
    // box chosen formats without asking.
    const int option = m_ctx.options().system.PhoneFormat;
    // 0 keeps the number, 1 offers the change, and every other value formats without asking.
    const PhoneFormat format = option == 0 ? PhoneFormat::Keep : option == 1 ? PhoneFormat::Offer : PhoneFormat::Auto;
    if (format == PhoneFormat::Keep)
        return s;
    const QString standard = StandardPhoneNumber(s);
    if (standard != s && format == PhoneFormat::Offer
        && !m_ctx.messages().AskQuestion(QStringLiteral("Формат телефона"),
                                         QStringLiteral("<b>Привести номер телефона</b> к стандартному формату?<br><br>")
                                             + escaped(standard)))
        return s;
    return standard;
}

// ---- Company and bank look-up ---------------------------------------------------

namespace {

// Tells a service that could not be asked (reached false, the reason in error) from one that
// answered (reached true, the cleaned text in lines, possibly holding nothing useful).
struct LookupAnswer {
    bool reached = false;
    QStringList lines;
    QString error;
};

LookupAnswer askLookup(const QString& host, const QString& path, const QString& key, const QString& value,
                       const net::HttpOptions& options)
{
    LookupAnswer a;
    // The value is percent-encoded because it comes from the caller: a '&' in it would otherwise
    // start another parameter.
    const QString url = ProgramSettings::outsideUrl(host, path, key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    if (url.isEmpty()) {
        a.error = QStringLiteral("Не указан адрес сервиса реквизитов");
        return a;
    }
    net::HttpOptions o = options;
    o.followRedirects = true;
    // A page of requisites: a larger answer is refused.
    o.maxBytes = qMin<qint64>(o.maxBytes, 2 * 1024 * 1024);
    net::HttpRequest request = net::HttpRequest::Get(url);
    request.headers.append(
        qMakePair(QByteArray("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")));
    // Asked and read off the window's thread.
    return net::Waiting<LookupAnswer>([&] {
        const net::HttpResult r = net::HttpClient(o).send(request);
        if (!r.ok) {
            a.error = r.error;
            return a;
        }
        a.reached = true;
        a.lines = CleanServiceAnswer(QString::fromUtf8(r.body));
        return a;
    });
}

}  // namespace

// On false, LookupError tells the two cases apart: filled when the service could not be asked,
// empty when its answer held no usable company. The fields are cleared first, so data of a company
// found earlier cannot stay beside the new number.
bool ExtractData::SearchINN(const QString& s)
{
    ClearFields();
    LookupError.clear();
    const LookupAnswer a = askLookup(m_ctx.env().Settings.lookupHost, QStringLiteral("/service/firm/"),
                                     QStringLiteral("inn"), s, httpOptions);
    if (!a.reached) {
        LookupError = a.error;
        return false;
    }
    // The option as the settings page holds it now (stored only at exit).
    return ApplyCompanyAnswer(a.lines, *this, m_ctx.options().system.EGRYL);
}

// Unlike SearchINN it leaves the other requisites alone, as a bank is usually looked up for a
// company already filled in. When the service cannot be asked, the bank's name and correspondent
// account are emptied so that they do not stand beside a BIK they were not found for.
bool ExtractData::SearchBIK(const QString& s)
{
    LookupError.clear();
    const LookupAnswer a = askLookup(m_ctx.env().Settings.lookupHost, QStringLiteral("/service/bik/"),
                                     QStringLiteral("bik"), s, httpOptions);
    if (!a.reached) {
        LookupError = a.error;
        Bank.clear();
        CorAccount.clear();
        return false;
    }
    return ApplyBankAnswer(a.lines, *this);
}

// ---- Tracking -----------------------------------------------------------------

QByteArray ExtractData::wialonRequest(const QString& svc, const QString& params, bool* ok)
{
    *ok = false;
    // The token and the session never go in the clear.
    if (ProgramSettings::plainHttpHost(m_ctx.env().Settings.trackingHost)) {
        info(kRequestErrorTitle, kPlainHttpRefused.arg(QStringLiteral("мониторинга транспорта")));
        return {};
    }
    const QString url = ProgramSettings::outsideUrl(m_ctx.env().Settings.trackingHost,
                                                    QStringLiteral("/wialon/ajax.html"));
    if (url.isEmpty()) {
        info(kRequestErrorTitle, QStringLiteral("Не указан <b>адрес сервиса</b> мониторинга транспорта."));
        return {};
    }
    // Made at the first request and kept for the later ones, so changes to httpOptions after that
    // do not reach it.
    if (!m_tracking) {
        // The answers of the tracking service (units, a day's track) stay
        // well within this.
        net::HttpOptions o = httpOptions;
        o.maxBytes = qMin<qint64>(o.maxBytes, 16 * 1024 * 1024);
        m_tracking = std::make_unique<net::HttpClient>(o);
    }
    // Every parameter travels in the body: the token and the session never
    // stand in an address.
    QList<net::FormField> fields = {{QStringLiteral("svc"), svc}, {QStringLiteral("params"), params}};
    // The login is the one call made before a session exists; the others are sent with the current
    // WialonSID.
    if (svc != u"token/login")
        fields.append({QStringLiteral("sid"), WialonSID});
    const net::HttpRequest request = net::HttpRequest::PostForm(url, fields);
    const net::HttpResult r = net::Waiting<net::HttpResult>([&] { return m_tracking->send(request); });
    if (!r.ok) {
        // Masked before escaping: escaping turns '&' or '<' inside a secret into entities, and the
        // secret would no longer be found.
        info(kRequestErrorTitle, QStringLiteral("<b>Сервис мониторинга</b> не ответил.<br>") + escaped(secretFree(r.error)));
        return {};
    }
    *ok = true;
    // ok says only that the exchange worked. An error reported by the service itself is inside the
    // body and comes out in the parsed answer's error field.
    return r.body;
}

// Sends a request and parses its answer, signing in again once when the service has dropped the
// session. Without a value the caller has nothing to work on and simply stops; with one it still
// has to look at the answer's error. The parse function runs on another thread, so it must not
// touch the windows.
template <typename Answer, typename Parse>
std::optional<Answer> ExtractData::wialonCall(const QString& svc, const QString& params, Parse parse)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        const QByteArray body = wialonRequest(svc, params, &ok);
        // wialonRequest has already told the user why it failed, so nothing is added here.
        if (!ok)
            return std::nullopt;
        // Read off the window's thread: a list of units or a track can be long.
        Answer a = net::Waiting<Answer>([&] { return parse(body); });
        if (a.error == tracking::kInvalidSession && attempt == 0) {
            // The service has dropped the session: a new one, and again.
            WialonSID.clear();
            // With no token GetWialonSID returns without touching WialonSID. Because it was
            // cleared just before, the check below then sees no session instead of the dropped
            // one.
            GetWialonSID();
            if (WialonSID.isEmpty())
                return std::nullopt;
            continue;
        }
        // Also reached when the second attempt is refused for its session: that answer goes back
        // with its error, and the sign-in is not repeated without end.
        return a;
    }
    return std::nullopt;
}

// Leaves the outcome in WialonSID: a failed request or a refused login makes it empty. The token
// is stored per user, as UserID is part of its key, so users of one workstation sign in with their
// own.
void ExtractData::GetWialonSID()
{
    // The token lives in this workstation's secret store; asked for once.
    m_token = m_ctx.secrets()
                  .Need(QStringLiteral("WialonToken_%1").arg(m_ctx.session().UserID), QStringLiteral("Wialon"),
                        QStringLiteral("Токен доступа к Wialon:"))
                  .value_or(QString());
    if (m_token.isEmpty()) {
        info(kRequestErrorTitle, QStringLiteral("В настройках Wialon не указан <b>ваш токен</b> доступа."));
        return;
    }
    bool ok = false;
    const QByteArray body = wialonRequest(QStringLiteral("token/login"), tracking::LoginParams(m_token), &ok);
    // The login answer is parsed only after a successful exchange; otherwise the body is empty and
    // there is nothing to read.
    WialonSID = ok ? tracking::ParseLogin(body).sid : QString();
}

// Signs in with a given token instead of the stored one and returns the user's name, or an empty
// string when no session came of it. The old session is dropped first, so a failed attempt does
// not leave the previous user's session in use.
QString ExtractData::WialonSignIn(const QString& token)
{
    WialonSID.clear();
    // Spaces and line ends around a pasted token are cut off. It is kept in m_token before the
    // request, which lets secretFree mask it in an error message.
    m_token = token.trimmed();
    if (m_token.isEmpty())
        return QString();
    bool ok = false;
    const QByteArray body = wialonRequest(QStringLiteral("token/login"), tracking::LoginParams(m_token), &ok);
    if (!ok)
        return QString();
    const tracking::LoginAnswer a = tracking::ParseLogin(body);
    WialonSID = a.sid;
    return a.sid.isEmpty() ? QString() : a.userName;
}

// Needs an existing session and does not sign in by itself, unlike trackingStart; only a session
// dropped by the service is renewed, inside wialonCall. Each pair is the unit's id, then its name.
std::optional<QList<QPair<QString, QString>>> ExtractData::WialonUnits()
{
    if (WialonSID.isEmpty())
        return std::nullopt;
    const auto a = wialonCall<tracking::UnitsAnswer>(QStringLiteral("core/search_items"), tracking::UnitsParams(),
                                                     [](const QByteArray& b) { return tracking::ParseUnits(b); });
    if (!a)
        return std::nullopt;
    QList<QPair<QString, QString>> units;
    for (const tracking::TrackedUnit& u : a->units)
        units.append({u.id, u.name});
    return units;
}

// Cleared at the start, WialonObjectID holds a unit only after true is returned, and no request
// can go out for the vehicle chosen before.
bool ExtractData::GetWialonObject(int Auto_ID)
{
    WialonObjectID.clear();
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select Марка, Номер, Wialon_ID from Авто where ID=:ID"));
    q.bind(QStringLiteral("ID"), Auto_ID).open();
    // A missing vehicle and a vehicle without a binding both give an empty unit and end in the
    // same message.
    const QString unit = q.eof() ? QString() : q.str(QStringLiteral("Wialon_ID")).trimmed();
    // A unit is a number at the service; anything else binds no unit.
    if (unit.isEmpty() || !tracking::PositionParams(unit)) {
        info(kRequestErrorTitle, QStringLiteral("В настройках Wialon <b>не привязан объект</b> к данному транспорту."));
        return false;
    }
    WialonObjectID = unit;
    // A Марка of "ABC" and a Номер of "123" give "ABC [123]", which GetShowTrackerMileage uses as
    // the title of its message.
    AutoName = q.str(QStringLiteral("Марка")) + QStringLiteral(" [") + q.str(QStringLiteral("Номер")) + u']';
    return true;
}

// The session is reused from call to call, while the unit is read from the database each time, so
// a binding changed in the settings counts at once. The sign-in comes first: without a session the
// vehicle is not looked up.
bool ExtractData::trackingStart(int Auto_ID)
{
    if (WialonSID.isEmpty())
        GetWialonSID();
    if (WialonSID.isEmpty())
        return false;
    return GetWialonObject(Auto_ID);
}

void ExtractData::GetCurrentTrackerPlace(int Auto_ID)
{
    if (!trackingStart(Auto_ID))
        return;
    // The parameters can be dereferenced without a test because GetWialonObject accepts only a
    // unit for which PositionParams gives a value.
    const auto a = wialonCall<tracking::PositionAnswer>(QStringLiteral("core/search_item"),
                                                        *tracking::PositionParams(WialonObjectID),
                                                        &tracking::ParsePosition);
    if (!a)
        return;
    // An error, or an answer without a position, is no position at 0,0.
    if (a->error != 0 || !a->position) {
        info(kRequestErrorTitle, QStringLiteral("Не удалось получить координаты объекта."));
        return;
    }
    // outsideUrl takes the query without its leading mark, as askLookup passes it, so mid(1) drops
    // the first character.
    const QString url = ProgramSettings::outsideUrl(m_ctx.env().Settings.mapHost, QStringLiteral("/maps/"),
                                                    tracking::PositionMapQuery(*a->position).mid(1));
    if (url.isEmpty()) {
        info(kRequestErrorTitle, QStringLiteral("Не указан <b>адрес карт</b> для показа положения."));
        return;
    }
    m_ctx.opener().open(url);
}

// Shows the track from FromDate through ToDate on the map, with the day bounds worked out by the
// WialonGMT offset. The same date given twice asks for that one day.
void ExtractData::GetShowTrackerRoute(int Auto_ID, const QDate& FromDate, const QDate& ToDate)
{
    if (!trackingStart(Auto_ID))
        return;
    const auto params = tracking::TrackParams(WialonObjectID, tracking::DayStartSeconds(FromDate, WialonGMT),
                                              tracking::DayEndSeconds(ToDate, WialonGMT));
    const auto a = wialonCall<tracking::TrackAnswer>(QStringLiteral("messages/load_interval"), *params,
                                                     &tracking::ParseTrack);
    if (!a)
        return;
    if (a->error != 0) {
        info(kRequestErrorTitle, QStringLiteral("Не удалось получить трек объекта."));
        return;
    }
    // An interval with no messages at all ends without a word; one whose messages carry no
    // positions gets the message further down.
    if (!a->hasMessages)
        return;
    // A copy, because ThinTrack changes the list in place and the answer is const. The points all
    // travel in one address, so they are thinned before the query is built.
    QList<QPointF> points = a->points;
    tracking::ThinTrack(points);
    if (points.isEmpty()) {
        info(kRequestErrorTitle, QStringLiteral("Нет зарегистрированных позиций объекта."));
        return;
    }
    const QString url = ProgramSettings::outsideUrl(m_ctx.env().Settings.mapHost, QStringLiteral("/maps/"),
                                                    tracking::TrackMapQuery(points).mid(1));
    if (url.isEmpty()) {
        info(kRequestErrorTitle, QStringLiteral("Не указан <b>адрес карт</b> для показа трека."));
        return;
    }
    m_ctx.opener().open(url);
}

void ExtractData::GetShowTrackerMileage(int Auto_ID, const QDate& FromDate, const QDate& ToDate)
{
    if (!trackingStart(Auto_ID))
        return;
    const auto params = tracking::MileageParams(WialonObjectID, tracking::DayStartSeconds(FromDate, WialonGMT),
                                                tracking::DayEndSeconds(ToDate, WialonGMT));
    const auto a = wialonCall<tracking::MileageAnswer>(QStringLiteral("render/create_messages_layer"), *params,
                                                       &tracking::ParseMileage);
    if (!a)
        return;
    // This tests whether a mileage was given, not its size: a vehicle that stood still has a
    // mileage of 0, and that is shown.
    if (a->error != 0 || !a->mileage) {
        info(kRequestErrorTitle, QStringLiteral("Не определено."));
        return;
    }
    const QLocale locale;
    // A single day is worded as "за" that date, a longer period as "с" one date "по" the other.
    const QString period =
        FromDate == ToDate
            ? QString(QStringLiteral("Километраж за <b>") + locale.toString(FromDate, QLocale::ShortFormat)
                      + QStringLiteral("</b> составляет:"))
            : QStringLiteral("Километраж с <b>") + locale.toString(FromDate, QLocale::ShortFormat)
                  + QStringLiteral("</b> по <b>") + locale.toString(ToDate, QLocale::ShortFormat)
                  + QStringLiteral("</b> составляет:");
    info(AutoName, period + QStringLiteral("<br><br><b>") + tracking::GetKilometres(*a->mileage) + QStringLiteral(" км</b>"));
}

// ---- File store -----------------------------------------------------------------

net::FtpOptions ExtractData::FileStoreOptions() const
{
    net::FtpOptions o;
    o.host = FTPServer;
    bool ok = false;
    const int port = FTPPort.trimmed().toInt(&ok);
    // Text that is not a number, or one outside 1 to 65535, falls back to 21: "2121" is used as it
    // is, while "0", "70000" and "abc" give 21.
    o.port = ok && port > 0 && port < 65536 ? port : 21;
    o.user = FTPLogin;
    o.password = FTPPass;
    o.connectTimeoutSeconds = httpOptions.connectTimeoutSeconds;
    // File transfers get at least 120 seconds: a general limit of 30 becomes 120, one of 300
    // stays.
    o.timeoutSeconds = qMax(httpOptions.timeoutSeconds, 120);
    o.tls = net::FtpTls::Try;
    o.caFile = httpOptions.caFile;
    return o;
}

// Shows the message that fits the failure and returns true, or returns false in silence when there
// was none. The FTP methods return its negation, so their true means success and their false means
// the user already knows.
bool ExtractData::fileStoreFailed(const net::FtpResult& r, const QString& failed, const QString& folderFailed)
{
    const QString title = QStringLiteral("Ошибка");
    switch (r.failure) {
    case net::FtpFailure::None:
        return false;
    case net::FtpFailure::BadName:
        info(title, QStringLiteral("<b>Недопустимое имя файла</b> для файлового хранилища."));
        break;
    case net::FtpFailure::Connect:
        info(title, QStringLiteral("<b>Невозможно подключиться </b> к FTP-серверу."));
        break;
    case net::FtpFailure::Folder:
        // Only FTPSave passes a text of its own for a folder failure; for the other calls the
        // general text is shown.
        info(title, folderFailed.isEmpty() ? failed : folderFailed);
        break;
    case net::FtpFailure::Transfer:
    case net::FtpFailure::Local:
        info(title, failed);
        break;
    }
    return true;
}

// FileName is the local file, WebDir and WebFile its place on the server. The names are checked
// before the server, so a bad name is reported as such even when no server is set.
bool ExtractData::FTPSave(const QString& FileName, const QString& WebDir, const QString& WebFile)
{
    const QString failed = QStringLiteral("<b>Не удалось сохранить файл </b> на FTP-сервер.");
    // A result is made up here for a failure found before connecting, so that it passes through
    // the same messages as a real one.
    if (!net::FtpClient::IsPlainFolder(WebDir) || !net::FtpClient::IsPlainName(WebFile))
        return !fileStoreFailed({false, net::FtpFailure::BadName, {}, {}}, failed);
    if (FTPServer.isEmpty())
        return !fileStoreFailed({false, net::FtpFailure::Connect, {}, {}}, failed);
    const net::FtpClient ftp(FileStoreOptions());
    // The lambda refers to the locals of this method. That holds because Waiting gives back the
    // result and so cannot return before the transfer has ended.
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] { return ftp.store(FileName, WebDir, WebFile); });
    return !fileStoreFailed(r, failed, QStringLiteral("<b>Не удалось создать директорию </b> на FTP-сервере."));
}

bool ExtractData::FTPLoad(const QString& WebDir, const QString& WebFile, const QString& FileName)
{
    const QString failed = QStringLiteral("<b>Не удалось получить файл </b> с FTP-сервера.");
    // The local path is checked as well, since here it is the file to be written.
    if (!net::FtpClient::IsPlainFolder(WebDir) || !net::FtpClient::IsPlainName(WebFile) || !plainLocalPath(FileName))
        return !fileStoreFailed({false, net::FtpFailure::BadName, {}, {}}, failed);
    if (FTPServer.isEmpty())
        return !fileStoreFailed({false, net::FtpFailure::Connect, {}, {}}, failed);
    const net::FtpClient ftp(FileStoreOptions());
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] { return ftp.load(WebDir, WebFile, FileName); });
    return !fileStoreFailed(r, failed);
}

bool ExtractData::FTPDelete(const QString& WebDir, const QString& WebFile)
{
    const QString failed = QStringLiteral("<b>Не удалось удалить файл </b> на FTP-сервере.");
    if (!net::FtpClient::IsPlainFolder(WebDir) || !net::FtpClient::IsPlainName(WebFile))
        return !fileStoreFailed({false, net::FtpFailure::BadName, {}, {}}, failed);
    if (FTPServer.isEmpty())
        return !fileStoreFailed({false, net::FtpFailure::Connect, {}, {}}, failed);
    const net::FtpClient ftp(FileStoreOptions());
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] { return ftp.remove(WebDir, WebFile); });
    return !fileStoreFailed(r, failed);
}

bool ExtractData::FTPRename(const QString& WebDir, const QString& OldWebFile, const QString& NewWebFile)
{
    const QString failed = QStringLiteral("<b>Не удалось переименовать файл </b> на FTP-сервере.");
    // Old and new name share one WebDir, so a file can be renamed but not moved to another folder.
    if (!net::FtpClient::IsPlainFolder(WebDir) || !net::FtpClient::IsPlainName(OldWebFile)
        || !net::FtpClient::IsPlainName(NewWebFile))
        return !fileStoreFailed({false, net::FtpFailure::BadName, {}, {}}, failed);
    if (FTPServer.isEmpty())
        return !fileStoreFailed({false, net::FtpFailure::Connect, {}, {}}, failed);
    const net::FtpClient ftp(FileStoreOptions());
    const net::FtpResult r =
        net::Waiting<net::FtpResult>([&] { return ftp.rename(WebDir, OldWebFile, NewWebFile); });
    return !fileStoreFailed(r, failed);
}

// ---- Own firm's requisites --------------------------------------------------------

void ExtractData::LoadData(int Firm_ID)
{
    // The account chosen for this reading only: dropped before anything can
    // fail, so that the next reading takes the main one again.
    const int bankId = std::exchange(Bank_ID, -1);
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select * from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), Firm_ID).open();
    ID = Firm_ID;
    const bool found = !q.eof();
    // For a firm that is not found this gives empty strings, so the fields are emptied and nothing
    // of the firm read before remains. ID is set to Firm_ID even then.
    const auto col = [&](const char* name) { return found ? q.str(QString::fromUtf8(name)) : QString(); };
    Firm = col("Firm");
    WithoutNDS = found && q.boolean(QStringLiteral("WithoutNDS"));
    FirmFullName = col("FirmFullName");
    Address = col("Address");
    FaktAddress = col("FaktAddress");
    PostAddress = col("PostAddress");
    ClientDirector = col("ClientDirector");
    ClientBasis = col("ClientBasis");
    DirMark = col("DirMark");
    BuhMark = col("BuhMark");
    INNKPP = col("INNKPP");
    City = col("City");
    OGRN = col("OGRN");
    OKATO = col("OKATO");
    OKPO = col("OKPO");
    Phone = col("Phone");
    Fax = col("Fax");
    EMail = col("EMAIL");
    BankAccount = col("BankAccount");
    BankName = col("BankName");
    CorAccount = col("CorAccount");
    BIK = col("BIK");
    // The column is tested for first because a database may lack it; the number is then 0, as for
    // a missing firm.
    NumberCode = found && q.hasField(QStringLiteral("Код")) ? q.integer(QStringLiteral("Код")) : 0;

    const auto takeAccount = [&](db::Query& b) {
        const bool row = !b.eof();
        BankAccount = row ? b.str(QStringLiteral("BankAccount")) : QString();
        BankName = row ? b.str(QStringLiteral("BankName")) : QString();
        CorAccount = row ? b.str(QStringLiteral("CorAccount")) : QString();
        BIK = row ? b.str(QStringLiteral("BIK")) : QString();
    };
    if (bankId < 0) {
        db::Query b(db);
        b.add(QStringLiteral("select BankAccount, BankName, CorAccount, BIK"));
        b.add(QStringLiteral("from Банки where Firm_ID=:Firm_ID"));
        b.add(QStringLiteral("and MainBank=:MainBank and Active=:Active"));
        b.bind(QStringLiteral("Firm_ID"), Firm_ID)
            .bind(QStringLiteral("MainBank"), db.dialect().GetBool(true))
            .bind(QStringLiteral("Active"), db.dialect().GetBool(true))
            .open();
        // Without a main active account the one from the firm's own row stays. The branch below
        // differs: a chosen account that is missing empties all four fields, so another account is
        // not put in its place unnoticed.
        if (!b.eof())
            takeAccount(b);
    } else if (bankId > 0) {
        db::Query b(db);
        b.add(QStringLiteral("select BankAccount, BankName, CorAccount, BIK"));
        b.add(QStringLiteral("from Банки where ID=:ID"));
        b.bind(QStringLiteral("ID"), bankId).open();
        takeAccount(b);
    }

    // "1234567890/123456789" gives INN "1234567890" and KPP "123456789"; without a slash the whole
    // text is the INN and the KPP is empty.
    const qsizetype slash = INNKPP.indexOf(u'/');
    INN = slash < 0 ? INNKPP : INNKPP.left(slash);
    KPP = slash < 0 ? QString() : INNKPP.mid(slash + 1, 255);
    BossPost = GetBossPost(FirmFullName);
    BossMark = DirMark.isEmpty() ? kNoSignatory : DirMark;
}

// ---- Cargo insurer -------------------------------------------------------------------

void ExtractData::GetSovComPin(const QString& FirmName)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select ID from Фирмы where Firm=:Firm and Active=:Active"));
    q.bind(QStringLiteral("Firm"), FirmName).bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
    Pin.clear();
    AutoAccept = false;
    if (!q.eof()) {
        // The settings are kept under the firm's ID, so they survive a change of its name.
        const QString id = q.str(QStringLiteral("ID"));
        SettingsStore& s = m_ctx.settings();
        // Never asked here: a firm without a code is sent to the insurance
        // settings, where the code is typed and kept.
        Pin = m_ctx.secrets().Read(QStringLiteral("SovcomInsurancePin_") + id).value_or(QString());
        // Only a stored "1" switches automatic acceptance on; a missing or different value leaves
        // it off.
        AutoAccept = s.LoadConstantValue(QStringLiteral("SovcomInsuranceAutoAccept_") + id) == u"1";
    }
    if (Pin.isEmpty())
        info(QStringLiteral("Отсутствует ПИН клиента"), QStringLiteral("Необходимо <b>указать настройки</b> для доступа к API."));
}

// One client is made at the first call and shared afterwards, so httpOptions has to be set before
// that.
net::HttpClient& ExtractData::IdHTTP1()
{
    if (!m_insurer) {
        // The insurer answers a few lines.
        net::HttpOptions o = httpOptions;
        o.maxBytes = qMin<qint64>(o.maxBytes, 1024 * 1024);
        m_insurer = std::make_unique<net::HttpClient>(o);
    }
    return *m_insurer;
}

// Returns true when the request must not be sent, and has then told the user already.
bool ExtractData::RefusedInsurerAddress(const QString& AUrl)
{
    // The PIN never goes in the clear.
    if (!ProgramSettings::plainHttpHost(AUrl))
        return false;
    info(kRequestErrorTitle, kPlainHttpRefused.arg(QStringLiteral("страхования грузов")));
    return true;
}

// InsurerAnswerList tells the outcomes apart: the answer's lines on success, exactly the status
// line and the body after an error status, and nothing when the address was refused or the
// exchange failed.
bool ExtractData::GetSovComData(const QString& AUrl)
{
    InsurerAnswerList.clear();
    if (RefusedInsurerAddress(AUrl))
        return false;
    net::HttpRequest request = net::HttpRequest::Get(AUrl);
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    // Fetched before the lambda, so the client is created on the calling thread and not inside the
    // background work.
    net::HttpClient& client = IdHTTP1();
    QStringList lines;
    const net::HttpResult r = net::Waiting<net::HttpResult>([&] {
        net::HttpResult got = client.send(request);
        if (got.ok)
            lines = SplitLines(QString::fromUtf8(got.body));  // read off the window's thread
        return got;
    });
    if (r.ok) {
        InsurerAnswerList = lines;
        return true;
    }
    // An error status of the service, whose text the windows read; else the
    // exchange itself failed (no connection, a refused certificate, an
    // answer cut short).
    if (r.status > 0 && (r.status < 200 || r.status > 299)) {
        const QString body = QString::fromUtf8(r.body);
        // The service may repeat parts of the request in its error text, so the message is masked
        // first and escaped after that.
        info(kRequestErrorTitle, escaped(secretFree(r.statusLine + u'/' + body)));
        InsurerAnswerList << r.statusLine << body;
        return false;
    }
    info(kRequestErrorTitle, escaped(secretFree(r.error)));
    return false;
}

}  // namespace kv
