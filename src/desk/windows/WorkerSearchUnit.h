// The search "Поиск исполнителя" of the order window: a keyword looked for in
// the ticked fields (performer, vehicle, driver, phones, INN), narrowed by
// vehicle type and category; the found performer, vehicle and driver, the
// keyword in red. "Выбрать" hands the row to the order window that opened it.
#pragma once

#include "desk/WorkerSearch.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TWorkerSearchForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWorkerSearchForm(AppContext& ctx);

    struct Opening {
        QString baseName = QStringLiteral("WorkerSearchForm");
        QString caption = QStringLiteral("Поиск исполнителя");
        WorkerSearchFields fields;
        // The chosen performer, vehicle ("Марка [Номер]") and driver.
        std::function<void(const QString&, const QString&, const QString&)> deliver;
    };
    static TWorkerSearchForm* Open(TChildWindowHost& host, const Opening& opening);

    QLineEdit* KeyWord = nullptr;
    QPushButton* FindBtn = nullptr;
    QCheckBox* WorkerField = nullptr;
    QCheckBox* TransportField = nullptr;
    QCheckBox* DriverField = nullptr;
    QCheckBox* PhoneField = nullptr;
    QCheckBox* INNField = nullptr;
    QComboBox* AutoType = nullptr;
    QComboBox* WorkerGroup = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* NotFound = nullptr;  // "Не найдено соответствий"
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void Search();
    void SelectBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setFields(const WorkerSearchFields& f);
    QList<WorkerSearchRow> m_rows;
    std::function<void(const QString&, const QString&, const QString&)> m_deliver;
};

}  // namespace kv
