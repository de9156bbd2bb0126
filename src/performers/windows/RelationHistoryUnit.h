// "История взаимоотношений": the dated notes about one counterparty (a CRM
// contact, a client or a performer), newest first; the user adds notes under
// his name, deletes them, searches them and exports them to a spreadsheet.
#pragma once

#include "performers/RelationHistory.h"
#include "shell/windows/ChildForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TRelationHistoryForm : public TChildForm {
    Q_OBJECT

public:
    explicit TRelationHistoryForm(AppContext& ctx);

    // Opens the history of a counterparty of a kind (1 to 4); the window
    // bar shows the caption, ": " and the name.
    static TRelationHistoryForm* Open(TChildWindowHost& host, int contactType, int id, const QString& name,
                                      const QString& baseName = QStringLiteral("RelationHistoryForm"));

    int ContactType = 4;
    int Client_ID = 0;

    QLabel* ClientName = nullptr;
    QTableWidget* Actions = nullptr;
    QPlainTextEdit* Info = nullptr;
    QLineEdit* GridSearch = nullptr;
    QToolButton* GridSearchNext = nullptr;
    ui::TLinkLabel* RefreshBtn = nullptr;
    ui::TLinkLabel* DeleteBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    void AddBtnClick();
    void DeleteBtnClick();
    void ExportBtnClick();
    // The first row from the top (or below the selected one) that holds the
    // search text in any column; the selection stays when none does.
    void Search(bool next);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RelationHistoryStore store() const;
    QList<RelationEntry> m_entries;
};

}  // namespace kv
