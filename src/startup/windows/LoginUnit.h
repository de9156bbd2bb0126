// The sign-in window.
#pragma once

#include "startup/SignIn.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv {

class TLoginForm : public QDialog {
    Q_OBJECT

public:
    // A refusal is shown in the window itself (RefusalLabel) and stays until
    // the user types again; info shows the other messages (title, HTML
    // text); about shows the about box; help opens the help page on starting
    // the program.
    TLoginForm(SignInService& service, SettingsStore& settings, Session& session, QStringList* favorites,
               QWidget* parent = nullptr);

    std::function<void(const QString& title, const QString& html)> info;
    std::function<void()> about;
    std::function<void()> help;
    // Called after a successful sign-in, before the window closes.
    std::function<void()> UserAuthorization;

    QLineEdit* Login = nullptr;
    QLineEdit* Password = nullptr;
    QLabel* LoginHint = nullptr;
    QLabel* PasswordHint = nullptr;
    QPushButton* OKBtn = nullptr;
    QCheckBox* SavePassword = nullptr;
    QLabel* SavePasswordLabel = nullptr;
    QPushButton* CloseBtn = nullptr;
    QLabel* LOGO = nullptr;
    QLabel* RefusalLabel = nullptr;
    QTimer* Timer = nullptr;

    // The prefill; called when the window opens.
    void FormShow();
    void OKBtnClick();
    // Whether the user signed in (OKBtn's Tag).
    bool signedIn() const { return m_signedIn; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void TimerTimer();
    void clearBoth();
    bool editKey(QLineEdit* edit, QKeyEvent* e);

    SignInService& m_service;
    SettingsStore& m_settings;
    Session& m_session;
    QStringList* m_favorites;
    SignInService::Prefill m_box;
    bool m_signedIn = false;
    bool m_working = false;
    QPoint m_dragFrom;
};

}  // namespace kv
