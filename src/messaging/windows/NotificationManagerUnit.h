// "SMS-рассылка": one free text sent as SMS, one after the other, to the
// recipients ticked on one of four lists (client firms, clients' contact
// persons, performers with their contact persons, drivers), each list
// narrowed by group, category or vehicle type. A run collects one result
// line per recipient and copies them to the clipboard at its end. A child
// window opened from the ribbon's "SMS-рассылка", from the SMS dialog of
// an order, and for a list of performers (the performer and driver lists
// alone, limited to them).
#pragma once

#include "messaging/SmsMailing.h"
#include "platform/net/HttpClient.h"
#include "shell/windows/ChildForm.h"

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TNotificationManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TNotificationManagerForm(AppContext& ctx);

    static TNotificationManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // The window for these performers: "Клиенты" and "Заказчики" hidden,
    // the performer and driver lists limited to them, "Исполнители" shown.
    // An open window is reused (not while it runs).
    static TNotificationManagerForm* OpenForPerformers(TChildWindowHost& host, QAction* command,
                                                       const QList<qlonglong>& performers);

    // The performers (IDs) that restrict the performer and driver lists.
    QList<qlonglong> Cond;

    QTabWidget* Pages = nullptr;
    QTableWidget* ClientGrid = nullptr;
    QTableWidget* CLTGrid = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QTableWidget* WRKGrid = nullptr;
    QComboBox* ClientGroup = nullptr;
    QComboBox* CLTGroup = nullptr;
    QComboBox* WorkerCategory = nullptr;
    QComboBox* WRKCategory = nullptr;
    QComboBox* WRKVehicleType = nullptr;
    // Tag filters: the names shown ("; "), their IDs in the hint (",").
    QLineEdit* WorkerTag = nullptr;        // "Исполнители": performer tags
    QLineEdit* WRKWorkerTag = nullptr;     // "Водители": performer tags
    QLineEdit* WRKAutoTag = nullptr;       // "Водители": vehicle tags
    ui::TLinkLabel* SelectWorkerTag = nullptr;
    ui::TLinkLabel* SelectWRKWorkerTag = nullptr;
    ui::TLinkLabel* SelectWRKAutoTag = nullptr;
    QCheckBox* EveryWorkerTag = nullptr;   // "Все метки"
    QCheckBox* EveryWRKWorkerTag = nullptr;
    QCheckBox* EveryWRKAutoTag = nullptr;
    QPlainTextEdit* Msg = nullptr;
    QCheckBox* CheckAll = nullptr;   // "Отметить все"
    QLineEdit* SearchEdit = nullptr;
    QPushButton* CopyBtn = nullptr;  // "Скопировать номера"
    QPushButton* SendBtn = nullptr;  // "Отправить"
    QPushButton* CancelBtn = nullptr;
    QProgressBar* Progress = nullptr;

    void LoadData();
    void LoadClient();
    void LoadCLT();
    void LoadWorker();
    void LoadWRK();
    // "Отправить": the run over the ticked rows of the shown list.
    void SendBtnClick();
    void CopyBtnClick();
    void CheckAllClick();
    void Search(const QString& text);
    // The text of the message (at most 600 characters kept).
    void SetMessage(const QString& text);
    // The tag picker of a tag field ("Выбрать" or a double click).
    void OpenTagPicker(QLineEdit* field);
    // What the picker hands back: the names and IDs into the field, the
    // field's list reloaded.
    void SetTags(QLineEdit* field, const QString& names, const QString& ids);

    bool running() const { return m_running; }
    // The result lines of the last run.
    const QStringList& results() const { return m_results; }

    // The options of the gateway's requests (tests trust their own
    // certificate authority here).
    std::optional<net::HttpOptions> httpOptions;

protected:
    bool FormCloseQuery() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTableWidget* grid(int page) const;
    QTableWidget* activeGrid() const;
    void fill(QTableWidget* g, const QList<SmsRecipient>& list);
    void load(int page);
    void showSearchIdle();
    void loadForPerformers(const QList<qlonglong>& performers);

    QList<SmsRecipient> m_lists[4];
    QStringList m_results;
    bool m_running = false;
    bool m_stop = false;
    int m_lastTicked = -1;  // the row whose tick changed last, and its list
    QTableWidget* m_lastTickedGrid = nullptr;
};

// Opens the window and puts the text into its message.
void OpenSmsMailing(TChildWindowHost& host, QAction* command, const QString& text);

}  // namespace kv
