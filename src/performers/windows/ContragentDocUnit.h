// "Документы": the files attached to a client, a performer, a driver, a
// vehicle, a trailer, an office or a transport expense. Files are added from
// a file dialog or dropped from the file manager, opened with the desktop's
// program for them (never run), copied out, renamed and removed; additions
// and removals reach the store with "Сохранить", renames at once.
#pragma once

#include "performers/CounterpartyFiles.h"
#include "shell/windows/ChildForm.h"

#include <memory>

class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TContragentDocForm : public TChildForm {
    Q_OBJECT

public:
    explicit TContragentDocForm(AppContext& ctx);
    ~TContragentDocForm() override;

    // Opens the files of the record of a kind (1 to 7); the window bar shows
    // "Документы: " and the name ("Документы по расходу" for a transport
    // expense).
    static TContragentDocForm* Open(TChildWindowHost& host, int docType, int id, const QString& name,
                                    const QString& baseName);

    int DocType = 0;
    int ID = 0;

    QTableWidget* Attachment = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* SaveAsBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* RenameBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    CounterpartyFiles& Files() { return *m_files; }
    // Reads the record's stored files.
    void LoadData();
    // Adds picked or dropped files; each one refused with its message.
    void AddFiles(const QStringList& paths);
    // The list's current file.
    int CurrentIndex() const;
    void OpenCurrent();
    // Copies the current file to target (a file the user chose to replace
    // is replaced).
    void SaveCurrentAs(const QString& target);
    void RenameCurrent(const QString& newName);
    void DeleteCurrent();
    // "Сохранить": stores the changes and closes when all were stored.
    void OKBtnClick();

    void AddBtnClick();
    void SaveAsBtnClick();
    // "Отправить @": the chosen files, fetched, to the program's composer.
    void SendBtnClick();
    void RenameBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showFiles();

    std::unique_ptr<CounterpartyFiles> m_files;
};

}  // namespace kv
