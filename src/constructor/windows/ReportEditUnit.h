// The definition editor of the report constructor ("Новый шаблон отчета" /
// "Редактирование шаблона отчета"): the name, the blank, the first row,
// the three display options and the ordered columns; and its column picker
// ("Добавить поле"), whose pages offer every column code.
#pragma once

#include "shell/windows/ChildForm.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace kv {

class TReportConstructorForm;

class TReportEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TReportEditForm(AppContext& ctx);

    QPointer<TReportConstructorForm> OwnerForm;
    int Report_ID = 0;
    // 0 creates a definition, 1 saves Report_ID.
    int OkTag = 0;

    QLineEdit* ReportName = nullptr;
    QLineEdit* Blank = nullptr;
    QLineEdit* FirstRow = nullptr;
    QCheckBox* ShowName = nullptr;
    QCheckBox* ShowTitle = nullptr;
    QCheckBox* ShowSign = nullptr;
    // Columns: the title, the category, "Удалить" (a check box), the code
    // (hidden). Rows are dragged to reorder.
    QTreeWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The stored definition into the controls.
    void LoadDefinition(int id);
    // The codes in the list's order.
    QList<int> Codes() const;
    void AddField(int code);

    void NewBtnClick();
    void DeleteBtnClick();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void addRow(int code);
};

class TAddFieldForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAddFieldForm(AppContext& ctx);

    QPointer<TReportEditForm> OwnerForm;

    QTabWidget* Pages = nullptr;
    QPushButton* OKBtn = nullptr;    // "Добавить": adds and closes
    QPushButton* MoreBtn = nullptr;  // "Добавить еще...": adds, stays open
    QPushButton* CancelBtn = nullptr;

    // Fills the lists of the pages shown.
    void LoadData();
    // The list and the options of a page by its caption; nullptr when the
    // page is not shown.
    QTreeWidget* List(const QString& page) const;
    QButtonGroup* Options(const QString& page) const;
    // The code the current row of the active page gives; 0 when none.
    int ChosenCode() const;
    // Adds the chosen code to the editor; false when nothing is chosen.
    bool Add();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Page {
        QString caption;
        QTreeWidget* list = nullptr;
        QButtonGroup* options = nullptr;
        int index = -1;  // in Pages
    };
    QList<Page> m_pages;
};

// Opens an editor of the definition (0: a new one) for the constructor
// window.
TReportEditForm* OpenReportEditor(TChildWindowHost& host, TReportConstructorForm* owner, int id);
// Opens a column picker for the editor.
TAddFieldForm* OpenAddField(TChildWindowHost& host, TReportEditForm* owner);

}  // namespace kv
