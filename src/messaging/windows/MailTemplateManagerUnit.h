// "Шаблоны писем": the e-mail templates with their editor "Новый шаблон
// письма" / "Редактирование шаблона письма" and the automatic sending
// settings "Настройка отправки писем". Opened from the ribbon.
#pragma once

#include "messaging/MailTemplates.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;

class TMailTemplateManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TMailTemplateManagerForm(AppContext& ctx);
    static TMailTemplateManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QPushButton* SendingBtn = nullptr;
    // "Настройка отправки" for the selected template.
    void SendingBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    MailTemplateStore m_store;
};

class TMailTemplateForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TMailTemplateForm(AppContext& ctx);
    static TMailTemplateForm* Open(TChildWindowHost& host, int id);

    QLineEdit* TemplateName = nullptr;
    QLineEdit* Subject = nullptr;
    QPlainTextEdit* Body = nullptr;
    QLineEdit* BlankName = nullptr;
    QTabWidget* Variables = nullptr;

    void LoadCard(const MailTemplate& t);
    // A placeholder into the subject (only "$КЛТ_N$" and "$СЧЕТ$", when the
    // subject has the focus) or into the body at the caret.
    void InsertVariable(const QString& variable, bool subjectFocused);

protected:
    Refusal Store() override;

private:
    QWidget* m_lastFocus = nullptr;
};

class TSendingForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TSendingForm(AppContext& ctx);
    static TSendingForm* Open(TChildWindowHost& host, int id);

    QString CurName;
    QComboBox* Event = nullptr;
    QCheckBox* UserNotify = nullptr;
    QCheckBox* ClientNotify = nullptr;
    QCheckBox* WorkerNotify = nullptr;
    QCheckBox* AutoSend = nullptr;

    void LoadData();
    void LoadCard(const MailTemplate& t);

protected:
    Refusal Store() override;

private:
    QString m_storedEvent;
};

// The placeholders of the templates by page.
const QList<QPair<QString, QStringList>>& MailVariablePages();

}  // namespace kv
