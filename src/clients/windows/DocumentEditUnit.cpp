/*
 * Builds the card for one kind of document and moves its data between the widgets and the store.
 * Open reads the kind through a store of its own, as the window does not exist yet, and gives up
 * before creating one if nothing was found; id 0 stands for a new kind. LoadCard fills the
 * widgets, and Store goes the other way, gathering a fresh DocumentKind from them for m_store. ID
 * links the two: it is set on loading, sent with each save and taken back afterwards.
 */
#include "clients/windows/DocumentEditUnit.h"

#include "clients/windows/CodeEdit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TDocumentEditForm::TDocumentEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый вид документа"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Наименование документа (события): <font color=\"#FF0000\">*</font>"), this));
    DocName = new QLineEdit(this);
    DocName->setObjectName(QStringLiteral("DocName"));
    ui::LimitToColumn(DocName, QStringLiteral("ВидыДокументов"), QStringLiteral("ВидДока"));
    col->addWidget(DocName);

    auto* actions = new QGroupBox(QStringLiteral("Действия при выполнении события"), this);
    auto* actionsCol = new QVBoxLayout(actions);
    Action1 = new QCheckBox(QStringLiteral("Включить срок оплаты клиента"), actions);
    Action2 = new QCheckBox(QStringLiteral("Включить срок оплаты исполнителю"), actions);
    Action3 = new QCheckBox(QStringLiteral("Поставить признак наличия документов от клиента"), actions);
    Action4 = new QCheckBox(QStringLiteral("Поставить признак наличия документов от исполнителя"), actions);
    for (QCheckBox* b : {Action1, Action2, Action3, Action4})
        actionsCol->addWidget(b);
    col->addWidget(actions);

    auto* trackingRow = new QHBoxLayout;
    Tracking = new QCheckBox(QStringLiteral("Почтовый идентификатор"), this);
    trackingRow->addWidget(Tracking);
    trackingRow->addWidget(new QLabel(QStringLiteral(" для отслеживания отправления"), this), 1);
    col->addLayout(trackingRow);

    auto* form = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    DocCode = new TCodeEdit(this);
    ui::LimitToColumn(DocCode, QStringLiteral("ВидыДокументов"), QStringLiteral("ДокКод"));
    DocCode->setObjectName(QStringLiteral("DocCode"));
    CopyBtn = new ui::TLinkLabel(QStringLiteral("Скопировать"), this);
    CopyBtn->setToolTip(QStringLiteral("Копировать код"));
    codeRow->addWidget(DocCode, 1);
    codeRow->addWidget(CopyBtn);
    form->addRow(QStringLiteral("Код:"), codeRow);
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    // DocCode is the context object of the connection, so the link ends together with the field
    // whose method it calls.
    connect(CopyBtn, &ui::TLinkLabel::clicked, DocCode, ui::Guard(DocCode, &TCodeEdit::CopyCode));
    HelpPage = QStringLiteral("vidy_dokumentov.html");
    ui::SetDesignedSize(this, {440, 380});
}

TDocumentEditForm* TDocumentEditForm::Open(TChildWindowHost& host, int id)
{
    DocumentKind k;
    if (id != 0) {
        k = DocumentKindStore(host.app()).Load(id);
        // An ID still at 0 after Load means that there is no such kind to edit, and the caller
        // gets a null pointer instead of a window.
        if (k.ID == 0)
            return nullptr;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование вида документа") : QStringLiteral("Новый вид документа");
    // The prepare step refers to k and caption in this call's frame and must therefore run before
    // Open returns, while the load step has its own copy of id.
    return OpenChildWindow<TDocumentEditForm>(host, {.name = QStringLiteral("DocumentEditForm")},
                                              {.prepare =
                                                   [&](TDocumentEditForm& w) {
                                                       w.setWindowTitle(caption);
                                                       w.LoadCard(k);
                                                   },
                                               .load =
                                                   [id](TDocumentEditForm& w) {
                                                       // A stored kind starts on the OK button, a new one
                                                       // in the name, which has to be filled in first.
                                                       if (id != 0)
                                                           w.OKBtn->setFocus();
                                                       else
                                                           w.DocName->setFocus();
                                                   }});
}

void TDocumentEditForm::LoadCard(const DocumentKind& k)
{
    ID = k.ID;
    // Mode 1 is for a stored kind and 0 for a new one, judged by the record and not by how the
    // card was opened.
    SetMode(k.ID != 0 ? 1 : 0);
    DocName->setText(k.Name);
    Action1->setChecked(k.Actions.clientTerm);
    Action2->setChecked(k.Actions.workerTerm);
    Action3->setChecked(k.Actions.clientDocs);
    Action4->setChecked(k.Actions.workerDocs);
    Tracking->setChecked(k.Tracking);
    DocCode->setText(k.Code);
}

Refusal TDocumentEditForm::Store()
{
    // The record is built from nothing but the card, so a field added to DocumentKind must also be
    // filled here, or each save would send its default value.
    DocumentKind k;
    k.ID = ID;
    k.Name = DocName->text();
    // The four values go in by position, in the order clientTerm, workerTerm, clientDocs,
    // workerDocs that LoadCard spells out by name. Swapping two checkboxes here would store one
    // action as another without any compiler error.
    k.Actions = {Action1->isChecked(), Action2->isChecked(), Action3->isChecked(), Action4->isChecked()};
    k.Tracking = Tracking->isChecked();
    // Two dollar signs with nothing between them count as no code and are saved as an empty
    // string; a text such as "$ACT$" goes through unchanged.
    k.Code = DocCode->text() == u"$$" ? QString() : DocCode->text();
    if (const Refusal r = m_store.Save(k))
        return r;
    // Reached only after a successful save, so a refused new kind keeps ID 0 and the next attempt
    // is again that of a new one.
    ID = k.ID;
    return {};
}

}  // namespace kv
