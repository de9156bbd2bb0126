// "Шаблоны SMS": the list of the order's SMS templates, and the editor of
// one template with its placeholders on two pages (the client's contact,
// the driver or the performer's contact). Both are child windows of the
// main window; the list is opened from the ribbon's "SMS шаблоны", the
// editor from the list or from the SMS settings.
#pragma once

#include "messaging/SmsTemplates.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kv {

class TChildWindowHost;

class TSMSTemplateManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSMSTemplateManagerForm(AppContext& ctx);

    static TSMSTemplateManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTableWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    qint64 CurrentId() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TSMSTemplateForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSMSTemplateForm(AppContext& ctx);

    // Opens the editor: a new template for id 0, else the template id.
    // owner: the list to reload after saving, or none.
    static TSMSTemplateForm* Open(TChildWindowHost& host, qint64 id, TSMSTemplateManagerForm* owner);

    qint64 ID = 0;
    QPointer<TSMSTemplateManagerForm> Owner;

    QLineEdit* TemplateName = nullptr;
    QTabWidget* Pages = nullptr;
    QPlainTextEdit* CLT_MSG = nullptr;
    QPlainTextEdit* WRK_MSG = nullptr;
    QComboBox* CLT_Info = nullptr;
    QComboBox* WRK_Info = nullptr;
    QLabel* CLT_InfoCode = nullptr;
    QLabel* WRK_InfoCode = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The information positions into the lists.
    void LoadData();
    // The template id into the fields.
    void LoadTemplate(qint64 id);
    // Stores the template and closes; false when refused (it stays open).
    bool OKBtnClick();
    // Pastes text at the cursor of the page's text (0 client, 1 driver).
    void InsertPlaceholder(int page, const QString& text);

private:
    QWidget* page(int index, QPlainTextEdit*& text, QComboBox*& info, QLabel*& code,
                  const QList<std::pair<const char*, const char*>>& placeholders);
};

}  // namespace kv
