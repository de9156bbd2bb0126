// "Входящие вызовы": the incoming calls that an outside telephony program
// announces as empty files "<number>.tel" in the program's folder. The list
// follows the folder: a watch of it and a look at its time of change every
// 300 ms (and a look at the whole every few seconds, for folders whose
// changes are not told) start a listing off the window's thread, so that a
// folder of many files never holds the window. "Принять" hands the chosen
// number on and deletes its file. Only plain file names of that folder are
// listed and deleted.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QFileSystemWatcher;
class QListWidget;
class QPushButton;
class QThread;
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
    // the extension, plain names only, in order of name; at most kShownCalls.
    static constexpr int kShownCalls = 1000;
    static QStringList CallsIn(const QString& folder);
    // The listings the following of the folder has started.
    int Listings = 0;

    ~TIncomeCallForm() override;

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void poll();
    void startListing();
    void showCalls(const QStringList& calls);

    QFileSystemWatcher* m_watcher = nullptr;
    QThread* m_listing = nullptr;  // a listing running
    bool m_changed = false;        // the watch told of a change
    QDateTime m_stamp;             // the folder's time of change at the last listing
    QElapsedTimer m_sinceListing;
};

}  // namespace kv
