// "Почтовые настройки": the signed-in user's mail account, common or for one
// own firm, with the connection's security and the signature. Opened from
// the ribbon ("E-Mail настройки"), modal.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class AppContext;

class TPostaSettingsForm : public QDialog {
    Q_OBJECT

public:
    explicit TPostaSettingsForm(AppContext& ctx, QWidget* parent = nullptr);

    // The firm whose settings the fields hold; 0 the common ones.
    int UseFirmID = 0;

    QComboBox* CLT_Firm = nullptr;
    QLineEdit* SMTP = nullptr;
    QLineEdit* Port = nullptr;
    QComboBox* Security = nullptr;
    QLineEdit* Login = nullptr;
    QLineEdit* Password = nullptr;
    QLineEdit* EMail = nullptr;
    QLineEdit* SenderName = nullptr;
    QPlainTextEdit* Signature = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The firm list (once), the chosen firm's ID and its settings.
    void LoadData();
    void GetFirmID();
    void GetData();
    // Stores the fields; "Сохранить" closes after it.
    void OKBtnClick(bool close);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    AppContext& m_ctx;
    bool m_listed = false;
    // The suffix of the keys the fields were read from.
    QString m_shownSuffix;
};

}  // namespace kv
