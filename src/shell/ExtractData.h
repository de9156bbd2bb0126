// The program's single service of requisites and outside services (the
// hidden service window of the desktop): the requisites record that the
// parser, the company and bank look-up and the load of an own firm fill and
// the cards and document builders then read field by field; the name and
// address helpers; the tracking requests; the file store on the FTP server
// (server mode); the cargo insurer's requests. One per run, reached through
// AppContext::extractData(); requests run on a worker while the interface
// waits, each with its time-out; messages go through the context's
// UserMessages.
#pragma once

#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "shell/NamesAddresses.h"
#include "shell/Requisites.h"

#include <QDate>
#include <QPair>
#include <QStringList>

#include <memory>
#include <optional>

namespace kv {

class AppContext;

class ExtractData : public Requisites {
public:
    explicit ExtractData(AppContext& ctx);
    ~ExtractData();
    ExtractData(const ExtractData&) = delete;
    ExtractData& operator=(const ExtractData&) = delete;

    // What every request of the service uses (time-outs, trusted
    // certificates); tests trust their own authority here.
    net::HttpOptions httpOptions;

    // ---- Requisites parser ---------------------------------------------

    // The parser's input, one line of the pasted text a line.
    QStringList MEMO;
    // 1 when the last ExtractClipboard parsed, 0 when there was nothing to
    // parse.
    int ExtractBtnTag = 0;
    // Empties MEMO and the fields the parser and the look-ups fill.
    void ClearFields();
    // Clears the record, takes the clipboard's text as MEMO and parses it;
    // a text of fewer than two lines holds no requisites (a message says
    // so, ExtractBtnTag 0).
    void ExtractClipboard(const QString& clipboardText);
    // Parses the current lines of MEMO into the record.
    void ExtractBtnClick();

    // ---- Names, addresses, phones ----------------------------------------

    QString CurSurname, CurName, CurLastName;
    QString CurArea, CurCity, CurLocality, CurStreet, CurHouse, CurBuilding, CurRoom;
    // The post of the signatory of the firm in the record (its director text).
    QString GetBossPost(const QString& FirmTitle) const { return kv::GetBossPost(FirmTitle, ClientDirector); }
    void GetSeparateName(const QString& s);
    void GerSeparateAddress(const QString& s);
    // The phone number to store, by the setting "Формат номера телефона": as
    // typed, the standard form after a question, or the standard form.
    QString GetPhoneNumber(const QString& s);

    // ---- Company and bank look-up ------------------------------------------

    // Clears the record and fills it with the company of the taxpayer
    // number; false (Firm empty) when nothing was found, LookupError then
    // says why when the service was not reached or failed.
    bool SearchINN(const QString& s);
    // Sets Bank and CorAccount from the bank of the code; false (both empty)
    // when nothing was found.
    bool SearchBIK(const QString& s);
    QString LookupError;

    // ---- Tracking ------------------------------------------------------------

    QString WialonSID;       // the session, renewed when the service drops it
    QString WialonObjectID;  // the tracker unit of the last vehicle asked for
    QString AutoName;        // "Марка [Номер]" of that vehicle
    int WialonGMT = 0;       // hours added to both ends of a period
    // Logs in with the user's token; WialonSID "" when that failed.
    void GetWialonSID();
    // The tracker unit of the vehicle; false (with a message) when it has none.
    bool GetWialonObject(int Auto_ID);
    // The vehicle's last position on the map.
    void GetCurrentTrackerPlace(int Auto_ID);
    // The vehicle's track over the days on the map.
    void GetShowTrackerRoute(int Auto_ID, const QDate& FromDate, const QDate& ToDate);
    // The distance driven over the days, in a message.
    void GetShowTrackerMileage(int Auto_ID, const QDate& FromDate, const QDate& ToDate);
    // The tracking settings: signs in with the token as typed (nothing is
    // asked or kept); the account's name, "" when the token was refused.
    QString WialonSignIn(const QString& token);
    // The units of the account signed in; nothing when there is no session
    // or the service did not answer (told in a message).
    std::optional<QList<QPair<QString, QString>>> WialonUnits();

    // ---- File store (server mode) -----------------------------------------

    QString FTPServer;
    QString FTPPort = QStringLiteral("21");
    QString FTPLogin;
    QString FTPPass;
    // Each true when done; a failure is told in a message ("Ошибка"). WebDir
    // is a folder of the store ("/kv-files/12/"), WebFile a plain file name;
    // a name with a folder part or ".." is refused.
    bool FTPSave(const QString& FileName, const QString& WebDir, const QString& WebFile);
    bool FTPLoad(const QString& WebDir, const QString& WebFile, const QString& FileName);
    bool FTPDelete(const QString& WebDir, const QString& WebFile);
    bool FTPRename(const QString& WebDir, const QString& OldWebFile, const QString& NewWebFile);

    // ---- Own firm's requisites -----------------------------------------------

    int ID = 0;           // the firm of the last LoadData
    // The account of the next LoadData only (dropped by it, also when it
    // fails): -1 main, 0 the firm's own columns, > 0 that account.
    int Bank_ID = -1;
    int NumberCode = 0;   // the firm's document numbering code
    QString BossPost;
    QString BossMark;     // "_________________" when the firm has no signatory
    void LoadData(int Firm_ID);

    // ---- Cargo insurer -------------------------------------------------------

    QString Pin;          // the access code of the firm of the last GetSovComPin
    bool AutoAccept = false;
    QStringList InsurerAnswerList;
    // Finds the active firm by its name and reads its access code and
    // auto-accept flag; a message when the firm has no code.
    void GetSovComPin(const QString& FirmName);
    // GET of the address; true with the answer's lines in InsurerAnswerList.
    // An error answer leaves its status line and body as the two lines.
    bool GetSovComData(const QString& AUrl);
    // Whether the insurer's address is plain http, which carries no access
    // code: told to the user when it is.
    bool RefusedInsurerAddress(const QString& AUrl);
    // The insurer's client (its cookies kept), for the insurance windows'
    // own requests.
    net::HttpClient& IdHTTP1();

    // The file store's connection as the settings give it.
    net::FtpOptions FileStoreOptions() const;

private:
    QByteArray wialonRequest(const QString& svc, const QString& params, bool* ok);
    template <typename Answer, typename Parse>
    std::optional<Answer> wialonCall(const QString& svc, const QString& params, Parse parse);
    bool trackingStart(int Auto_ID);
    void info(const QString& title, const QString& html);
    QString secretFree(QString text) const;
    bool fileStoreFailed(const net::FtpResult& r, const QString& failed, const QString& folderFailed = {});

    AppContext& m_ctx;
    std::unique_ptr<net::HttpClient> m_insurer;
    std::unique_ptr<net::HttpClient> m_tracking;
    QString m_token;
};

// The file store host entry of the connection settings split at its colon:
// the host, and the port ("21" when none; at most five characters).
QPair<QString, QString> SplitFtpHost(const QString& entry);

}  // namespace kv
