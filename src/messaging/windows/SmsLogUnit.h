// "Журнал отправленных SMS": the sent SMS of a period with their send
// results and delivery states, the refresh of the states from the gateway
// (of every message still awaiting delivery when the window opens, of the
// chosen row or of every shown row on request) and the copy of a message.
// A child window opened from the ribbon's "Журнал SMS".
#pragma once

#include "platform/net/HttpClient.h"
#include "shell/windows/ChildForm.h"

#include <functional>
#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TSMSLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSMSLogForm(AppContext& ctx);

    static TSMSLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QLabel* TodayBtn = nullptr;
    QLabel* YesterdayBtn = nullptr;
    QLabel* AllBtn = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* RefreshAllBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    QPushButton* ExportBtn = nullptr;  // "Экспорт в Excel"
    QPushButton* CloseBtn = nullptr;

    // The options of the gateway's requests (tests trust their own
    // certificate authority here).
    std::optional<net::HttpOptions> httpOptions;

    void LoadLog(bool all);
    // The states of every stored message still awaiting delivery.
    void PrepareLog();
    void RefreshBtnClick();
    void RefreshAllBtnClick();
    void CopyBtnClick();
    // "Экспорт в Excel": the shown list into the workbook the user names.
    void ExportBtnClick();
    // Writes the shown list as a workbook; throws on a write failure.
    void ExportToExcel(const QString& path) const;
    // Asks where to save the workbook ("" when cancelled); tests replace it.
    std::function<QString()> ChooseExportFile;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Asks the gateway for the message's state, stores and shows it.
    void refreshState(const QString& messageId);
    void ShowDeliveryState(const QString& messageId, const QString& state);
    void setPeriod(const QDate& from, const QDate& to);

    bool m_settingPeriod = false;
};

}  // namespace kv
