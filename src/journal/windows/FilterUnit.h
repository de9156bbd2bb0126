// The orders filter window TFilterForm ("Фильтр заказов"): ten pages of
// conditions, the archive scope, named presets, and the three ways to hand
// the conditions to the journal: "Применить" (and close), "Показать" (and
// stay), "Плюс" (keep the group and start another, joined by "or").
//
//   TFilterForm* f = OpenFilterWindow(desktop);
//   f->Row(FilterField::Gruz).box->setChecked(true);
//   f->ApplyBtn->click();
#pragma once

#include "journal/OrdersFilter.h"
#include "shell/windows/ChildForm.h"

#include <QHash>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace kv {

class TDesktopForm;
class TOrdersListForm;

class TFilterForm : public TChildForm {
    Q_OBJECT

public:
    // The editors of one condition; those it lacks are null.
    struct ConditionRow {
        QCheckBox* box = nullptr;
        QComboBox* list = nullptr;      // a list of values or of fixed entries
        QLineEdit* text = nullptr;      // a text field
        QComboBox* mode = nullptr;      // "=" / "~"
        QDateTimeEdit* from = nullptr;
        QDateTimeEdit* to = nullptr;
        QLabel* fromLabel = nullptr;    // "с" of the dates
        QLabel* toLabel = nullptr;      // "по"
        QSpinBox* numFrom = nullptr;
        QSpinBox* numTo = nullptr;
        QDoubleSpinBox* sumFrom = nullptr;
        QDoubleSpinBox* sumTo = nullptr;
        QComboBox* list2 = nullptr;     // the tariff
        QLineEdit* text2 = nullptr;     // the invoice number, the information value
        QLineEdit* text3 = nullptr;     // the postfix
        QLineEdit* search = nullptr;    // finds an entry of the list
        QListWidget* grid = nullptr;    // the rows found by the search (client, performer, company group)
        QHBoxLayout* editors = nullptr;
    };

    explicit TFilterForm(AppContext& ctx);

    // The journal the conditions go to; set by the opener.
    std::function<TOrdersListForm*()> Journal;

    // Fills the value lists and the presets and ticks the archive scope.
    void LoadData();
    // The conditions as the controls hold them, and back.
    OrdersFilter Filter() const;
    void SetFilter(const OrdersFilter& f);

    // "Применить", "Показать", "Плюс".
    enum class Apply { Apply, Show, Plus };
    void ApplyBtnClick(Apply how);
    // "Сброс": every condition back to its default; no preset chosen.
    void ToDefaultBtnClick();

    // Presets: create, save into the chosen one, remove the chosen one, load
    // the chosen one into the controls.
    void NewFilterPreset();
    void SaveFilterPreset();
    void RemoveFilterPreset();
    void FilterListChange();

    // A period code of the period menu (1..12 months, 31..34 quarters, 41
    // the year to date) into the order date row whose "Еще" was clicked
    // (CurDateType 1 creation, 2 start, 3 end), in the year of its "с" date.
    Q_INVOKABLE void SetPeriod(int p);
    int CurDateType = 0;

    const ConditionRow& Row(FilterField f) const { return m_rows[std::size_t(f)]; }
    // The groups collected by "Плюс" so far.
    int GroupCount() const { return int(m_groups.size()); }

    QTabWidget* Pages = nullptr;
    QComboBox* FilterList = nullptr;
    QLabel* PDPresetMenuBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* ShowBtn = nullptr;
    QPushButton* PlusBtn = nullptr;
    QPushButton* ToDefaultBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QRadioButton* OrderStatus0 = nullptr;  // "Все заказы"
    QRadioButton* OrderStatus1 = nullptr;  // "Активные"
    QRadioButton* OrderStatus2 = nullptr;  // "Архив"
    QRadioButton* PDType1 = nullptr;       // "Клиенту"
    QRadioButton* PDType2 = nullptr;       // "от Исполнителя"
    QCheckBox* AgentIsStaff = nullptr;     // "Персонал"
    QMenu* PeriodMenu = nullptr;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void keepRoom();
    QWidget* page(int index);
    void addRow(FilterField f);
    void tickOnChange(FilterField f, QObject* editor);
    void addEditingAids();
    void ColorFields();
    void wheelRule(QComboBox* list);
    void focusAfterChoice(QComboBox* list, QWidget* target);
    void addGridSearch(FilterField f);
    void fillGridRows();
    // Takes the search grid's current row into the list; false when there is none.
    bool takeGridRow(FilterField f);
    void fillList(QComboBox* list, const QString& sql, const QStringList& first = {});
    void LoadTarifList();
    void LoadAgentList();
    void setDefaults();
    // The dates of a row and their labels "с" and "по" shown or hidden.
    static void ShowDates(ConditionRow& row, bool shown);
    static void FitNotToContents(QComboBox* list);
    QString chosenPreset() const;
    // Shows what keeps the conditions from being applied or stored.
    void ShowProblem(const QString& title, const FilterProblem& problem);

    std::array<ConditionRow, kFilterFieldCount> m_rows{};
    struct GridRow {
        QString name, shown;  // the list's entry; name, phone and INN/KPP
    };
    std::array<QList<GridRow>, kFilterFieldCount> m_gridRows;
    QList<QWidget*> m_pages;
    QList<SqlCondition> m_groups;
    QHash<QObject*, QComboBox*> m_dropDowns;  // a list's drop-down view -> the list
    QHash<QObject*, QComboBox*> m_wheelLists;
    bool m_editing = true;  // off while the window fills its own controls
};

// Opens the filter window over the main window's journal ("Фильтр").
TFilterForm* OpenFilterWindow(TDesktopForm& desktop);

}  // namespace kv
