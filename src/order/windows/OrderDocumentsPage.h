// The page "Документы" of the order window: the grid of document kinds,
// where the user marks for this order each document's number, note, whether
// it is done and when (a kind's action also sets the payment terms or the
// documents-received marks), and the order's attached files with their
// commands: add, open, save as, rename, remove. Marks and files go into the
// order's record and are stored with the order; a removed file stays until
// the order is saved.
#pragma once

#include "order/OrderPages.h"
#include "platform/net/HttpClient.h"
#include "ui/ViewportWatch.h"

#include <QObject>

#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kv {

class OrderPayDocsPanel;

class TOrderForm;
namespace ui {
class TLinkLabel;
}

class OrderDocumentsPage : public QObject {
    Q_OBJECT

public:
    explicit OrderDocumentsPage(TOrderForm& w);
    QWidget* page() const { return m_page; }

    // Builds the kinds' rows and fills the order's marks.
    void LoadDocData();
    // Lists the order's files and shows their commands.
    void LoadFiles();
    int rowOfKind(int kindId) const;

    // The file commands; the dialogs they need come from the hooks below.
    void AddFileBtnClick();
    void AddFiles(const QStringList& paths);
    void OpenFileBtnClick();
    void SaveFileBtnClick();
    void SaveFileAs(const QString& target);
    void RenameBtnClick();
    void RenameFile(const QString& newName);
    void DelFileBtnClick();
    // "Отправить @": the chosen files to the e-mail composer (hidden while
    // the program has none).
    void SendDocsBtnClick();
    // "Редактировать": the catalogue of document kinds.
    void DocManagerBtnClick();
    // The status of the postal item of a tracked kind's row (its number):
    // a delivered item marks the row done at its moment with its status as
    // the note; another status is shown; a failure is told.
    void TrackRow(int row);
    // The time-outs and certificates of the tracking look-up (tests).
    net::HttpOptions ParcelOptions;
    // The row of Attachments chosen, -1 for none.
    int currentFile() const;

    // Dialogs (replaced by tests): files to add; where to save a copy; a
    // file's new name (nothing when cancelled).
    std::function<QStringList()> PickFiles;
    std::function<QString(const QString& proposed)> PickSavePath;
    std::function<std::optional<QString>(const QString& current)> AskNewName;

    QTableWidget* DocGrid = nullptr;
    OrderPayDocsPanel* PayDocs = nullptr;  // the order's payment documents
    ui::TLinkLabel* DocManagerBtn = nullptr;
    QTableWidget* Attachments = nullptr;
    QPushButton* AddFileBtn = nullptr;
    QPushButton* OpenFileBtn = nullptr;
    QPushButton* SaveFileBtn = nullptr;
    QPushButton* RenameBtn = nullptr;
    QPushButton* DelFileBtn = nullptr;
    QPushButton* SendDocsBtn = nullptr;

    enum Column { ColId, ColName, ColNumber, ColNote, ColDone, ColDate, ColAction, ColTracking, ColRowId };

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void cellChanged(QTableWidgetItem* item);
    void applyAction(int row);
    bool docsEditable() const;
    void fileChosen();
    QString filePath(int row, QString* error) const;

    TOrderForm& m_w;
    QWidget* m_page = nullptr;
    QList<DocumentKindRow> m_kinds;
    int m_filling = 0;
    std::optional<ui::ViewportWatch> m_docGridWatch;  // DocGrid's presses
};

}  // namespace kv
