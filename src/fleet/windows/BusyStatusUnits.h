// The two dialogs that set a driver's busy status by hand: for one day
// ("Задать статус", with how much of the day is taken and a comment) and for
// a period ("Задать статус на период", every day of it whole). "Занят" and
// "Свободен" act as one choice. Nothing is written until "Задать".
#pragma once

#include "shell/windows/ChildForm.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace kv {

class TChildWindowHost;

class TWorkerBusyInfoForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWorkerBusyInfoForm(AppContext& ctx);

    // percent: the day's share as stored (put on the scale's nearest step).
    static TWorkerBusyInfoForm* Open(TChildWindowHost& host, int driverId, const QString& driverName, const QDate& date,
                                     bool busy, int percent, const QString& hint);

    int Driver_ID = 0;
    QCheckBox* BusyStat = nullptr;   // "Занят"
    QCheckBox* FreeStat = nullptr;   // "Свободен"
    QDateEdit* BusyDate = nullptr;
    QSlider* TrackBar = nullptr;     // 0 to 20, 5 % a step
    QLabel* PerValue = nullptr;
    QLabel* TimeValue = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* OKBtn = nullptr;    // "Задать"
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TSetLongStatusForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSetLongStatusForm(AppContext& ctx);

    // Both calendars on today.
    static TSetLongStatusForm* Open(TChildWindowHost& host, int driverId, const QString& driverName, const QDate& today);

    int Driver_ID = 0;
    QCheckBox* BusyStat = nullptr;
    QCheckBox* FreeStat = nullptr;
    QDateEdit* BeginDate = nullptr;  // "начиная с"
    QDateEdit* EndDate = nullptr;    // "включительно по"
    QPlainTextEdit* Memo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
