// "Сводная книга по месяцам": the own firm (or all firms), the year and the
// months (a quarter's caption chooses its three months).
#pragma once

#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace kv {

class TChildWindowHost;

class TBookReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TBookReportForm(AppContext& ctx);

    static TBookReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *ClientSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QLineEdit* Year = nullptr;
    QToolButton* PrevDayBtn = nullptr;
    QToolButton* NextDayBtn = nullptr;
    QCheckBox* SelectAll = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The twelve months, none ticked.
    void LoadData();
    // The months ticked, 1..12.
    QList<int> Months() const;
    // Ticks the three months of a quarter (0..3) alone.
    void ChooseQuarter(int quarter);
    // The caption of the quarter (0..3) under the mouse underlined, the
    // others not; -1 none.
    void UnderlineQuarter(int quarter);
    // Builds the book; false when nothing was made.
    bool OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace kv
