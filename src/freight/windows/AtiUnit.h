// "Авторизация на АТИ": the freight exchange's access token of the user (a
// personal one or the one this workstation shares), who is signed in at the
// exchange with it, signing out. One dialog and one exchange client per main
// window, shared by the posting window, the firm cards and the reports; the
// dialog shows itself whenever an operation finds no valid token.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

#include <QString>

namespace kv {

// The help page of the freight exchange's windows.
inline const QString kAtiHelpPage = QStringLiteral("ati_servis.html");

class AppContext;
class TChildWindowHost;

namespace freight {
class AtiExchange;
}

namespace ui {
class TLinkLabel;
}

class TAtiForm : public QDialog {
    Q_OBJECT

public:
    TAtiForm(AppContext& ctx, freight::AtiExchange& exchange, QWidget* parent = nullptr);

    QLineEdit* Token = nullptr;
    ui::TLinkLabel* GetTokenBtn = nullptr;  // "Получить токен"
    QCheckBox* Type1 = nullptr;             // "Общий"
    QCheckBox* Type2 = nullptr;             // "Личный"
    QLabel* UserCaption = nullptr;          // "Авторизованный пользователь:"
    QLabel* Username = nullptr;
    ui::TLinkLabel* LogoutBtn = nullptr;    // "Выйти из системы"
    ui::TLinkLabel* Logo = nullptr;         // the exchange's web site
    QPushButton* OKBtn = nullptr;           // "Сохранить"
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;                // takes a token from the clipboard

    freight::AtiExchange& Exchange() { return m_exchange; }

    // Reads the token and checks it; the dialog shows the outcome.
    bool LoadAutorization();
    // Shows the outcome of the last check.
    void ShowAccount();
    // Shows the token the last reading found, of its kind (shared or
    // personal), with the outcome of its check; no request is made.
    void ShowKept();
    void OKBtnClick();
    void LogoutClick();
    void GetTokenClick();
    void TimerTick();

protected:
    void done(int r) override;
    // F1: the help page of the freight exchange.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void checkTyped();

    AppContext& m_ctx;
    freight::AtiExchange& m_exchange;
    bool m_loading = false;
};

// The main window's exchange client and its dialog (made on first use).
TAtiForm& AtiDialog(TChildWindowHost& host);
freight::AtiExchange& AtiService(TChildWindowHost& host);
// LoadAutorization, and the dialog shown modally when the token is not
// accepted; true when the exchange accepted the token (before the dialog).
bool EnsureAtiAuthorized(TChildWindowHost& host);

}  // namespace kv
