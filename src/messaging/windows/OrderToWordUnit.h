// "Отправка E-Mail": the one composer every e-mail of the program goes
// through. Callers fill it (recipients, subject, body, attachments, the
// order, the firm) and show it, or send at once. Sending runs through Mailer
// while the window goes on painting; "Отправить" is disabled during a run,
// which is the busy flag callers wait on.
#pragma once

#include "messaging/CounterpartAddress.h"
#include "messaging/Mailer.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class AppContext;

class TOrderToWordForm : public QDialog {
    Q_OBJECT

public:
    explicit TOrderToWordForm(AppContext& ctx, QWidget* parent = nullptr);

    // The caller's protocol: what the message is about and for whom.
    int Order_ID = 0;
    int SendType = 0;
    int Firm_ID = 0;
    int Client_ID = 0;
    int Worker_ID = 0;
    int SendMode = 0;
    QString Subj;
    QString MesText;
    QString Firm;
    QString SendInfo;
    QString ByOrders;
    // The attachments, full paths.
    QStringList FileList;
    // The addresses of Faces, position by position.
    QStringList Posta;
    // Certificates to trust instead of the system's (tests).
    QString CaFile;
    // Files kept by "Добавить еще" for the next message.
    QStringList UserFileList;

    QLabel* ClientNameLabel = nullptr;
    QComboBox* Template = nullptr;
    QComboBox* Faces = nullptr;
    QLineEdit* PostaLabel = nullptr;
    QLineEdit* CurSubject = nullptr;
    QListWidget* AttachmentList = nullptr;
    QPushButton* AddFileBtn = nullptr;
    QPlainTextEdit* CurMessage = nullptr;
    QCheckBox* CopyToMe = nullptr;
    QPushButton* PlusBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void ClearFields();
    void GetDefaultMessage();
    void EnablePDF(bool v);
    // The active own firm of that name, else the first active one.
    void GetFirmID(const QString& name);
    void AddRecipient(const QString& name, const QString& address);
    // Chooses the recipient among Faces. With "Отправка документов
    // контактному лицу" and orders (IDs separated by commas): the one
    // contact person with an address of those orders (contactType 1 the
    // client's, 2 the performer's); with several or none, no one, unless
    // Faces holds only one. Otherwise the first when no one is chosen.
    void SetDefaultContact(const QString& orders, int contactType);
    void TemplateListUpdate(int setId);
    void OpenTemplate();
    // Fills the placeholders of the open template for the order, client,
    // performer and firm of the composer.
    void FillTemplate();
    // "E-Mail" about an order: the composer cleared and filled with the
    // order's firm, title and recipients (the client and its active contacts,
    // the performer and its active contacts, each with an address), the
    // order's contact chosen, and the default message. False when there is
    // no such order.
    bool PrepareOrderMail(int orderId, const QString& byOrders);
    // "Отправить @" of a contract journal: the composer cleared and filled
    // with the firm, the counterparty (client, else performer) and its
    // active contacts that have an address, the contract file attached and
    // the contract's subject and text.
    void PrepareContractMail(bool client, int counterpartyId, int firmId, const QString& file, const QString& numberText);
    // "Отправить @" of the client payment documents: the composer cleared
    // and filled with the firm, the client and its active contacts that have
    // an address (the first chosen), the saved documents attached, the
    // subject "Счет за услуги" and the list of documents.
    void PreparePayDocsMail(bool client, int counterpartyId, int firmId, int orderId, const QStringList& files,
                            const QString& documentList);
    // "Отправить E-mail" of the order window: the composer cleared and
    // filled with our firm (by its name), the title "По заказу № N" (or
    // "По заказу" for an order not stored), the one counterpart as the
    // recipient when it has an address, and the plain "Сообщение".
    void PrepareCounterpartMail(const CounterpartAddress& to, bool client, const QString& firmName, int orderId);
    // "Написать" of a card: the composer cleared and filled with the firm
    // chosen in the main window (else the default one), the card's label
    // and recipients (the first chosen), "Сообщение" as subject and as the
    // sent log's note. sendMode 1 a client's, 2 a performer's, 0 neither.
    // With files (the files window's "Отправить @"): those attached, the
    // subject "Документы" and the files' names as the sent log's note.
    void PrepareCardMail(int sendMode, int clientId, int workerId, const QString& label,
                         const QList<QPair<QString, QString>>& recipients, const QStringList& files = {},
                         const QString& fileNames = {});
    // "Отправить @" of a performer's or subcontractor's request: the
    // composer cleared and filled with the firm, the performer (when it has
    // an address) and its active contacts that have one (the order's
    // contact chosen), the request attached, its subject and text by its
    // number, or by the chosen kind of document's title; the sent state
    // goes to the order.
    void PrepareRequestMail(int workerId, int firmId, const QString& file, const QString& fileNumber, int orderId = 0,
                            const QString& title = {}, const QString& contact = {});
    // "Заявка Клт @": the composer cleared and filled with the firm, the
    // client first when it has an address, its active contacts that have
    // one (the order's contact chosen, letter case aside), the request
    // attached, its subject and text by its number, or by the chosen kind
    // of document's title; the sent state goes to the order.
    void PrepareClientRequestMail(int clientId, int firmId, const QString& file, const QString& fileNumber, int orderId,
                                  const QString& title = {}, const QString& contact = {});
    // "Отправить @" of an order's attached files: the composer cleared and
    // filled with the order's firm, the client (with an address) and its
    // active contacts that have one, the performer and its contacts, the
    // files attached, the subject "Документы".
    void PrepareOrderFilesMail(int orderId, const QString& firm, const QString& client, const QString& worker,
                               const QStringList& files, const QString& names);
    // The side's recipients of an order for a notification: 1 the client and
    // its contacts, 2 the performer and its contacts, 3 the manager; the
    // preferred one selected. False when the side's stop mark is set.
    bool LoadSideRecipients(int orderId, int side);
    void AddFiles(const QStringList& files);
    void RemoveFile(int row);

    // "Отправить": sends the composed message; true when it went.
    bool OKBtnClick();
    // Sends the composed message without showing anything to ask; the
    // outcome is reported as by OKBtnClick. Over plain SMTP nothing goes and
    // nothing is shown: the message stays composed and LastRun tells
    // NotSecure, for the caller to tell the user.
    bool SendNow();
    // Sends the composed message as one of a run the user agreed to once:
    // nothing is shown, whatever happens; LastRun tells the outcome (a
    // refusal before sending is told as Failed with its reason).
    bool SendInRun();
    // The messages sent between BeginRun and EndRun share one connection
    // (and one login) per mail server.
    void BeginRun();
    void EndRun();
    // The background send: the file to the recipients with the firm's
    // settings; nothing is shown, a failure goes to the audit log (plain
    // SMTP is such a failure: nothing goes in the clear without a user).
    MailRun SilentSend(const QString& file, const QString& recipients, int firmId);
    // "Сохранить в PDF": copies the attachments into the folder.
    int SaveFilesTo(const QString& folder);

    // The last run (tests and callers that report themselves).
    const MailRun& LastRun() const { return m_lastRun; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void refreshAttachments();
    bool send(bool ask, bool quiet);
    AppContext& m_ctx;
    MailRun m_lastRun;
    std::unique_ptr<Mailer> m_runMailer;
};

}  // namespace kv
