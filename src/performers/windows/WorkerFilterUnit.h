// The performer filter "Фильтр исполнителей": narrows a list of performers
// by category, reputation (white or black list), pay type and tags. It
// builds the condition (bound values only) and hands it with its settings to
// the window that opened it, which keeps them and gives them back the next
// time; Mode tells the openers apart (1 the performer list, 2 the 1C
// exchange, 3 the CRM window).
#pragma once

#include "performers/WorkerFilter.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TWorkerFilterForm : public TChildForm {
    Q_OBJECT

public:
    using Apply = std::function<void(const WorkerFilterSettings&)>;

    explicit TWorkerFilterForm(AppContext& ctx);

    // Opens the filter with the opener's settings; apply receives what
    // "Применить" (or "Отменить фильтр") hands back. The opener's button is
    // disabled while the window is made.
    static TWorkerFilterForm* Open(TChildWindowHost& host, int mode, const WorkerFilterSettings& settings, Apply apply,
                                   const QString& baseName = QStringLiteral("WorkerFilterForm"),
                                   QPushButton* button = nullptr);

    int Mode = 1;

    QCheckBox* WorkerGroupFilter = nullptr;
    QComboBox* WorkerGroup = nullptr;
    QCheckBox* WorkerListFilter = nullptr;
    QComboBox* WorkerList = nullptr;
    QCheckBox* PaymentTypeFilter = nullptr;
    QComboBox* PaymentType = nullptr;
    QCheckBox* TagFilter = nullptr;
    QLineEdit* WorkerTag = nullptr;     // the names; the keys in WorkerTagID
    QString WorkerTagID;
    ui::TLinkLabel* SelectTagBtn = nullptr;
    QCheckBox* EveryWorkerTag = nullptr;
    QWidget* TagRow = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The categories of the list.
    void LoadData();
    // Shows the settings an opener kept.
    void SetValues(const WorkerFilterSettings& settings);
    // The tag picker's answer: the names and keys of the ticked tags.
    void SetTags(const QString& names, const QString& ids);

    void ApplyBtnClick();
    void ResetBtnClick();
    // "Выбрать": the picker of performer tags, with the names shown ticked.
    void OpenTagPicker();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    WorkerFilterChoice choice() const;
    Apply m_apply;
};

}  // namespace kv
