// "Журнал действий пользователей": the action log of one day, a period or
// all time, of every user or one, narrowed to actions that contain a text,
// newest first. The grid reads the log a page at a time as it is scrolled,
// so that a log of millions of rows opens at once. An action with details
// is blue; its details show as a note when the mouse rests on it.
// "Экспорт в Excel" writes the period's log (all actions or only the
// changes of orders) into a workbook and opens it. Any number of viewers.
#pragma once

#include "admin/ActionLog.h"
#include "shell/windows/ChildForm.h"

#include <QAbstractTableModel>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class TChildWindowHost;

// The rows of the log as the grid shows them, read page by page.
class ActionLogModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPage = 200;

    explicit ActionLogModel(AppContext& ctx, QObject* parent = nullptr);

    // Reads the first page of the filter's rows.
    void Reload(const ActionLogFilter& filter);
    const ActionLogRow& row(int r) const { return m_rows.at(r); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    AppContext& m_ctx;
    ActionLogFilter m_filter;
    QList<ActionLogRow> m_rows;
    bool m_end = true;
};

class TActionsKeeperForm : public TChildForm {
    Q_OBJECT

public:
    explicit TActionsKeeperForm(AppContext& ctx);

    // userName: the user chosen (from the user list); "" for every user.
    static TActionsKeeperForm* Open(TChildWindowHost& host, const QString& userName = {}, QAction* command = nullptr);

    QComboBox* Username = nullptr;
    QLabel* BeginLabel = nullptr;
    QLabel* EndLabel = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    QCheckBox* AllPeriod = nullptr;
    QLineEdit* ActionSearch = nullptr;
    QPushButton* FindBtn = nullptr;
    QTableView* Actions = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* ExportReportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    ActionLogModel* Model = nullptr;

    ActionLogFilter Filter() const;
    void LoadData();
    // The workbook's file, shown to the user.
    QString ExportReportBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_ready = false;
};

}  // namespace kv
