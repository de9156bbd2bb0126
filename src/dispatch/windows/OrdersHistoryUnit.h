// "История заказов": the orders carried out by route, period, volume and
// weight, performer, vehicle type, make and payment type; exported to a
// spreadsheet, and handed to the e-mail or SMS mailing as the performers
// found.
#pragma once

#include "dispatch/OrdersHistory.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;
class TDesktopForm;
namespace office {
class Workbook;
}
namespace ui {
class TDropSearch;
class TLinkLabel;
}

class TOrdersHistoryForm : public TChildForm {
    Q_OBJECT

public:
    explicit TOrdersHistoryForm(AppContext& ctx);

    static TOrdersHistoryForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pages = nullptr;
    QLineEdit* Load = nullptr;
    QLineEdit* Unload = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* HalfYearBtn = nullptr;  // "Полгода"
    ui::TLinkLabel* YearBtn = nullptr;      // "Год"
    ui::TLinkLabel* AllBtn = nullptr;       // "Все"
    QLineEdit* VOLFrom = nullptr;
    QLineEdit* VOLTo = nullptr;
    QLineEdit* GPFrom = nullptr;
    QLineEdit* GPTo = nullptr;
    QComboBox* AutoType = nullptr;
    QComboBox* WorkerPayType = nullptr;
    QComboBox* Worker = nullptr;
    QLineEdit* WorkerSearch = nullptr;          // its list drops under Worker
    ui::TLinkLabel* WorkerNext = nullptr;       // "далее"
    ui::TLinkLabel* NoWorkerSearchBtn = nullptr;  // "Отменить поиск"
    QWidget* WorkerSearchPanel = nullptr;
    QListWidget* WorkerGrid = nullptr;
    QComboBox* AutoCombo = nullptr;
    QLineEdit* AutoSearch = nullptr;            // chooses the first make containing the text
    ui::TLinkLabel* AutoNext = nullptr;         // "далее": the next such make
    QPushButton* ApplyBtn = nullptr;
    ui::TLinkLabel* ResetBtn = nullptr;     // "Сброс"
    QTableWidget* Actions = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* SMSSenderBtn = nullptr;
    QPushButton* MailSenderBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    QList<OrdersHistoryRow> Rows;

    // The spreadsheet is shown by the program (tests read it instead).
    std::function<void(const office::Workbook&)> ShowWorkbook;
    // The mailings (set by the program): the performers of every row, in
    // grid order, repeated as often as they stand there.
    static std::function<void(TDesktopForm&, const QList<qlonglong>&)>& MailPerformers();
    static std::function<void(TDesktopForm&, const QList<qlonglong>&)>& SmsPerformers();

    void LoadFields();
    void LoadData();
    void SetPeriod(int months);  // 6, 12, or 0 for every order
    void Reset();
    void ExportBtnClick();
    QList<qlonglong> FoundPerformers() const;
    // The make search: the first make after `after` containing the text.
    void ChooseMake(const QString& text, int after);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TDesktopForm* desk() const;
    void applyClicked();
    bool m_ready = false;
    ui::TDropSearch* m_workerSearch = nullptr;
};

}  // namespace kv
