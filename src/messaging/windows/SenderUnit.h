// "E-Mail рассылка": one e-mail to many addressees — active clients and
// their contacts, performers and their contacts, or CRM contacts. The user
// filters and ticks the rows, writes a subject and a text or picks a
// template (filled for each recipient, its blank attached per recipient),
// adds files and sends; one message goes to each ticked row and the end
// message counts what really happened. The debt letter ticks the clients
// who owe the chosen firm money past their term.
#pragma once

#include "messaging/MassMail.h"
#include "shell/windows/ChildForm.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kv {

class TChildWindowHost;
namespace ui {
class TLinkLabel;
}

class TSenderForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSenderForm(AppContext& ctx);

    // The ribbon's "E-Mail рассылка": clients and performers.
    static TSenderForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // From the CRM: its contacts of a kind (1 potential clients, 3 others).
    static TSenderForm* OpenCrm(TChildWindowHost& host, int contactType);
    // From a list of performers: those performers alone.
    static TSenderForm* OpenWorkers(TChildWindowHost& host, const QList<int>& workers);

    int Firm_ID = 0;        // the own firm of the debt letter
    QList<int> Cond;        // the performers the list is limited to; empty: all
    bool CRMMode = false;
    // Certificates to trust instead of the system's (tests).
    QString CaFile;

    QTabWidget* Pages = nullptr;
    QComboBox* ClientGroup = nullptr;
    QTableWidget* Grid = nullptr;
    QComboBox* AutoType = nullptr;
    QComboBox* WorkerGroup = nullptr;
    QLineEdit* WorkerTag = nullptr;   // names; the IDs in its tool tip
    ui::TLinkLabel* SelectWorkerTag = nullptr;
    QCheckBox* EveryWorkerTag = nullptr;
    QLineEdit* AutoTag = nullptr;
    ui::TLinkLabel* SelectAutoTag = nullptr;
    QCheckBox* EveryAutoTag = nullptr;
    QTableWidget* WGrid = nullptr;
    QCheckBox* SelectAllBtn = nullptr;
    QCheckBox* OnlyUnique = nullptr;
    QLineEdit* Search = nullptr;
    QLabel* RecipientsLabel = nullptr;
    QLabel* FirmLabel = nullptr;
    QComboBox* Firm = nullptr;
    QComboBox* TemplateList = nullptr;
    ui::TLinkLabel* TemplatesLink = nullptr;
    QLineEdit* CurSubject = nullptr;
    QPlainTextEdit* CurMessage = nullptr;
    QListWidget* FileList = nullptr;   // the attachments; their paths in Qt::UserRole
    ui::TLinkLabel* AddFileLink = nullptr;
    QLabel* BlankFile = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CopyBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QFrame* WarningPanel = nullptr;
    QPushButton* AcceptBtn = nullptr;

    void LoadData(bool onlyTemplates);
    void LoadCLT();
    void LoadWRK();
    void LoadCRM(int contactType);
    // Back from mailing CRM contacts to the clients and performers (their
    // lists are loaded by the caller).
    void LeaveCRM();
    void FindDebtors();
    void TemplateChange();
    // "Отправить"; the run, when it went, is in LastRun().
    void SendBtnClick();
    void CopyBtnClick();
    void AcceptBtnClick();
    void AddFiles(const QStringList& files);
    // Asks and removes the attachment.
    void RemoveFile(int row);
    void ApplySearch(const QString& text);
    // The grid of the shown page.
    QTableWidget* ShownGrid() const;
    // The tag picker's hand-back into a tag field.
    void SetTags(QLineEdit* field, const QString& names, const QString& ids);
    void OpenTagPicker(bool vehicles);

    bool Sending() const { return m_sending; }
    const MailRun& LastRun() const { return m_lastRun; }

protected:
    bool FormCloseQuery() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildClientPage();
    QWidget* buildWorkerPage();
    void fillGrid(QTableWidget* grid, const QList<MassMailRow>& rows);
    void refreshFiles();
    void showDebtMode(bool debt);
    QString blankPath() const;
    QList<MassMailRow> m_clients, m_workers;
    QStringList m_files;
    bool m_warned = false;
    bool m_sending = false;
    bool m_stop = false;
    bool m_loading = false;
    int m_lastTicked = -1;
    MailRun m_lastRun;
};

}  // namespace kv
