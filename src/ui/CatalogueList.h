// The body of a catalogue list window: the searchable list (TSearchGrid)
// and the column of its commands, "Создать", "Редактировать", "Удалить",
// any further commands of the catalogue, and "Закрыть".
//
// Keys: F2 and a double click edit the selected row, Del deletes it (only
// while "Удалить" is shown), Esc closes. Editing and deleting need a
// selected row; without one the requests are not made.
#pragma once

#include "ui/SearchGrid.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kv::ui {

class TCatalogueList : public QWidget {
    Q_OBJECT

public:
    explicit TCatalogueList(QWidget* parent = nullptr);

    TSearchGrid* List = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // A further command, placed before "Закрыть".
    QPushButton* addButton(const QString& caption);
    // Without the right to delete, "Удалить" is hidden and Del does
    // nothing.
    void setDeleteAllowed(bool allowed);
    bool deleteAllowed() const { return m_deleteAllowed; }

    int currentId() const { return List->currentId(); }
    QString currentText() const { return List->currentText(); }

    // The requests as the commands and the keys make them.
    void RequestEdit();
    void RequestDelete();

Q_SIGNALS:
    void newRequested();
    void editRequested(int id);
    void deleteRequested(int id);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_buttons = nullptr;
    bool m_deleteAllowed = true;
};

}  // namespace kv::ui
