// "Полезные советы": nine usage tips paged through in a circle, and the
// licence agreement with its section headings in bold. Both are modal
// dialogs that write nothing.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace kv {

class TTipsForm : public QDialog {
    Q_OBJECT

public:
    explicit TTipsForm(QWidget* parent = nullptr);

    QLabel* TIPS = nullptr;
    QLabel* MessageIcon = nullptr;
    QPushButton* PrevBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The number of the tip shown, 1 to 9.
    int current() const { return i; }
    void ShowTip(int number);
    void NextBtnClick();
    void PrevBtnClick();

    static QString Tip(int number);
    static constexpr int kTips = 9;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Down, Right, Up, Left, Home and End page the tips.
    bool pageKey(int key);
    int i = 1;
};

class TLicenseForm : public QDialog {
    Q_OBJECT

public:
    explicit TLicenseForm(QWidget* parent = nullptr);

    QTextEdit* License = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The agreement's text: its first line and every line holding ".  "
    // (its numbered headings) in bold.
    static QString AgreementText();
};

}  // namespace kv
