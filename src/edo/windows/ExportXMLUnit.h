// "Выгрузка XML для ЭДО": one client payment document as the file of
// electronic document flow. Its four pages show what the file will carry
// (the document and its signer, the sender, the recipient, the services)
// for the user to correct; "Выгрузить" writes the file and closes, "Сохранить
// как" writes another and stays open. Opened by the client document
// journal (one document, or a batch written into a folder without the
// window being shown) and by the orders journal's "Отправить УПД  →  ЭДО".
#pragma once

#include "edo/EdoDocument.h"
#include "shell/windows/ChildForm.h"

#include <QHash>
#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kv {

class TChildWindowHost;

class TExportXMLForm : public TChildForm {
    Q_OBJECT

public:
    explicit TExportXMLForm(AppContext& ctx);
    ~TExportXMLForm() override;

    // The dialog for one document; reload (may be empty) reloads the
    // journal that opened it after a sent mark.
    static TExportXMLForm* Open(TChildWindowHost& host, int pdId, std::function<void()> reload = {},
                                QAction* command = nullptr);

    struct BatchResult {
        int exported = 0;
        int refused = 0;
    };
    // Complect mode: every document into the folder, without questions but
    // for a file that is there already; a document with a required field
    // empty is refused.
    static BatchResult ExportBatch(AppContext& ctx, const QList<int>& ids, const QString& folder,
                                   std::function<void()> reload = {});

    // The file "Выгрузить" and "Сохранить как" write (the proposed path
    // given; "" when cancelled). A save dialog unless replaced (tests).
    std::function<QString(const QString& proposed)> AskSaveFile;

    int PD_ID = 0;
    bool ComplectMode = false;
    QString SaveFolder;
    int OKCount = 0;
    std::function<void()> OwnerReload;

    void LoadDoc();  // and LoadData: the document's values into the pages
    // The export; sender the pressed button (nullptr in complect mode).
    // True when the file was written.
    bool OKBtnClick(QPushButton* sender);

    QTabWidget* Pager = nullptr;
    QDateEdit* edDocDate = nullptr;
    QComboBox* edSignType = nullptr;
    QComboBox* edSignTerms = nullptr;
    QComboBox* edSignStatus = nullptr;
    QComboBox* edSenderType = nullptr;
    QComboBox* edRecipientType = nullptr;
    QComboBox* edGoodNDS = nullptr;
    QComboBox* edGoodType = nullptr;
    QCheckBox* UseGO = nullptr;
    QCheckBox* UseGP = nullptr;
    QCheckBox* UseDetails = nullptr;
    QCheckBox* UsePriceCount = nullptr;
    QCheckBox* SetSentDoc = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* TestFileBtn = nullptr;
    // A text field of the pages by its name ("edSignINN", "edRecipientID").
    QLineEdit* Edit(const QString& name) const { return m_edits.value(name); }

    const edo::EdoDocument& Document() const { return m_doc; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildDocumentPage(QWidget* page);
    void buildPartyPage(QWidget* page, const QString& prefix, const QString& nameCaption);
    void buildServicesPage(QWidget* page);
    QLineEdit* addEdit(const QString& name, int length, const QString& table = {}, const QString& column = {});
    void toFields();
    void fromFields();
    void applySignType();
    void applyPartyType(const QString& prefix);
    void showRequired();
    bool checkRequired();
    void detailsToggled();

    edo::EdoDocument m_doc;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QLabel*> m_labels;  // the label of each field, by the field's name
    int m_filling = 0;
};

}  // namespace kv
