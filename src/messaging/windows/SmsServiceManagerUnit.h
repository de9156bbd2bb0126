// "SMS-уведомления": the settings of the SMS gateway account (send address,
// login, password, the sender name and the names on offer), the account's
// balance, and the list of the order's SMS templates with their commands.
// Opened modally from the ribbon's "SMS-настройки". The password is never
// shown: its field is masked and it goes to the gateway only as basic
// authentication.
#pragma once

#include "messaging/SmsGateway.h"
#include "platform/net/HttpClient.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class AppContext;
class TChildWindowHost;

class TSMSServiceManagerForm : public QDialog {
    Q_OBJECT

public:
    explicit TSMSServiceManagerForm(AppContext& ctx, QWidget* parent = nullptr);

    // The ribbon's command: checks the connection, loads and shows the
    // dialog modally.
    static void Open(AppContext& ctx, TChildWindowHost* host, QWidget* parent);

    QLineEdit* ServiceAddress = nullptr;
    QLineEdit* ServiceLogin = nullptr;
    QLineEdit* ServicePass = nullptr;
    QComboBox* FromName = nullptr;
    QLabel* UpdateSendersBtn = nullptr;
    QLabel* BalanceBtn = nullptr;
    QTableWidget* Templates = nullptr;
    QPushButton* NewTemplateBtn = nullptr;
    QPushButton* EditTemplateBtn = nullptr;
    QPushButton* DeleteTemplateBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The account into the fields; with templateList also the templates.
    void LoadData(bool templateList);
    // The account as the fields give it.
    SmsAccount Account() const;
    // "Сохранить": stores the account and closes; false when refused.
    bool SaveBtnClick();
    // "Узнать": asks the gateway for the balance and shows it.
    void BalanceBtnClick();
    // "Обновить": the sender names the gateway permits into the list.
    void UpdateSendersBtnClick();
    // "Удалить": the chosen template after the question.
    void DeleteTemplateBtnClick();

    // The options of the gateway's requests (tests trust their own
    // certificate authority here).
    net::HttpOptions httpOptions = SmsGateway::DefaultOptions();
    // Where "Создать" and "Редактировать" open the template editor; none
    // hides those buttons.
    TChildWindowHost* host = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void loadTemplates();
    qint64 currentTemplateId() const;
    QString currentTemplateName() const;

    AppContext& m_ctx;
    // The password this workstation keeps (never shown).
    QString m_storedPassword;
};

}  // namespace kv
