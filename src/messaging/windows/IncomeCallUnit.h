// "Входящие вызовы": the incoming calls that an outside telephony program
// announces as empty files "<number>.tel" in the program's folder. The list
// follows the folder every 300 ms; "Принять" hands the chosen number on and
// deletes its file. Only plain file names of that folder are listed and
// deleted.
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;
class QTimer;

namespace kv {

class TIncomeCallForm : public QDialog {
    Q_OBJECT

public:
    explicit TIncomeCallForm(QWidget* parent = nullptr);

    QListWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;      // "Принять"
    QPushButton* CancelBtn = nullptr;  // "Отмена"
    QTimer* Timer = nullptr;

    // The folder of the call files, with or without a trailing '/'.
    QString Folder;
    // What an accepted call is handed to (the main window's IncomingCall).
    std::function<void(const QString& number)> IncomingCall;
    // F1: the help page.
    std::function<void()> Help;

    // Lists the calls, selects the first and starts following the folder.
    void LoadData();
    QStringList Calls() const;
    // Accepts the selected call; false when none is selected.
    bool OKBtnClick();

    // The calls waiting in a folder: the names of its "*.tel" files without
    // the extension, plain names only.
    static QStringList CallsIn(const QString& folder);

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();
};

}  // namespace kv
