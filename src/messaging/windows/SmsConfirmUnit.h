// "Отправка SMS": the SMS of one order to its people (the client's contact
// person, the driver, the performer's contact person) or to a typed number,
// either a template's texts filled for the order and previewed for the
// highlighted person, or a free text; or the same text as a messenger link.
// One dialog lives with the main window and is prepared for each order.
#pragma once

#include "messaging/SmsGateway.h"
#include "platform/net/HttpClient.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class AppContext;

class TSMSConfirmForm : public QDialog {
    Q_OBJECT

public:
    explicit TSMSConfirmForm(AppContext& ctx, QWidget* parent = nullptr);

    int Order_ID = 0;
    // The template texts composed for the client and for the driver.
    QString CLT_Text, WRK_Text;

    QLabel* TitleBackLabel = nullptr;
    QCheckBox* CLT_SMS = nullptr;
    QCheckBox* WRK_SMS = nullptr;
    QCheckBox* AGT_SMS = nullptr;
    QLabel* CLT_Phone = nullptr;
    QLabel* WRK_Phone = nullptr;
    QLabel* AGT_Phone = nullptr;
    QLabel* CLT_Name = nullptr;
    QLabel* WRK_Name = nullptr;
    QLabel* AGT_Name = nullptr;
    QFrame* CLT_Frame = nullptr;
    QFrame* WRK_Frame = nullptr;
    QFrame* AGT_Frame = nullptr;
    QTabWidget* SMSPage = nullptr;
    QComboBox* Template = nullptr;
    QPlainTextEdit* SMSLabel = nullptr;  // the preview
    QLabel* CopyBtn = nullptr;           // "Скопировать"
    QPlainTextEdit* SMSMessage = nullptr;
    QLabel* ClearBtn = nullptr;          // "Очистить"
    QCheckBox* NumberSMS = nullptr;      // "На номер:"
    QLineEdit* NumberEdit = nullptr;
    QLabel* PasteBtn = nullptr;          // "Вставить"
    QPushButton* OKBtn = nullptr;        // "Отправить"
    QPushButton* WhatsAppBtn = nullptr;
    QPushButton* MassBtn = nullptr;      // "SMS-рассылка"
    QPushButton* CancelBtn = nullptr;

    // What the main window does before showing it for an order: the
    // templates, the people and their numbers, the template page. False
    // when the order is gone.
    bool Prepare(int orderId);
    // Composes the template's texts for the order and shows the preview.
    void GetHints();
    // Which person the preview follows: 0 client contact, 1 driver, 2
    // performer contact.
    void Highlight(int row);
    int highlighted() const { return m_highlight; }

    void CopyBtnClick();
    void ClearBtnClick();
    void PasteBtnClick();
    // "Отправить": the sends, each with its result shown; closes after them.
    void OKBtnClick();
    // "WhatsApp": the messenger link for each ticked person.
    void WhatsAppBtnClick();

    // The messenger link of a text to a number.
    static QString WhatsAppLink(const QString& phone, const QString& text);

    // "SMS-рассылка": hands the text to the mass mailing (unset: the
    // button is hidden).
    std::function<void(const QString& text)> MassMailing;
    void MassBtnClick();

    // The options of the gateway's requests (tests trust their own
    // certificate authority here).
    std::optional<net::HttpOptions> httpOptions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void pageChanged();
    void numberEdited();
    void sendOne(SmsGateway& gateway, const QString& phone, const QString& text, SmsKind kind, int sentState);
    int rowOf(QObject* o) const;

    AppContext& m_ctx;
    int m_highlight = 0;
};

// The main window's SMS dialog (made on first use) prepared for the order
// and shown; nothing when the order is gone.
class TDesktopForm;
TSMSConfirmForm& SmsConfirm(TDesktopForm& desktop);
void SendSMS(TDesktopForm& desktop, int orderId);

}  // namespace kv
