// "Виртуальные АТС": the user's connection to a virtual telephone exchange,
// Mango Office or Megafon, with the relay's addresses to copy into the
// exchange's own set-up and the Mango Office balance. Opened modally from
// the ribbon's "АТС". The codes and keys are masked and never shown.
#pragma once

#include "messaging/Telephony.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class AppContext;

class TCallSettingsForm : public QDialog {
    Q_OBJECT

public:
    explicit TCallSettingsForm(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    QLineEdit* MangoKey = nullptr;
    QLineEdit* MangoSign = nullptr;
    QLineEdit* MangoPhone = nullptr;
    QLineEdit* MangoInternal = nullptr;
    QLineEdit* MangoServer = nullptr;
    QLabel* MangoServerCopy = nullptr;
    QLabel* BalanceBtn = nullptr;  // "Узнать"
    QLabel* ConnectBtn = nullptr;  // "Подключиться", while the Mango code is empty
    QLineEdit* MegafonVats = nullptr;
    QLineEdit* MegafonKey = nullptr;
    QLineEdit* MegafonPhone = nullptr;
    QLineEdit* MegafonServer = nullptr;
    QLabel* MegafonServerCopy = nullptr;
    QLineEdit* MegafonCode = nullptr;
    QLabel* MegafonCodeCopy = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The current user's settings into the fields.
    void LoadData();
    CallSettings Settings() const;
    // "Сохранить": writes the changed fields and closes.
    void SaveBtnClick();
    // "Узнать": the Mango Office balance.
    void BalanceBtnClick();
    // "Подключиться": after the user agrees to what is sent, asks the
    // product's support to connect the user to Mango Office.
    void ConnectBtnClick();

    std::optional<net::HttpOptions> httpOptions;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString relayHost() const;
    AppContext& m_ctx;
    // The keys this workstation keeps (never shown).
    QString m_mangoSign, m_megafonKey;
};

}  // namespace kv
