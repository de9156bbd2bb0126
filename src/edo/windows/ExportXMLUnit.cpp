/*
 * Drives the export of one payment document, or of a batch, to XML files. LoadDoc reads the
 * document into m_doc, toFields shows it in the controls, and fromFields takes the edits back
 * before a check or a write, so m_doc is the state that the steps share. OKBtnClick serves both
 * modes: check, save the choices, pick a path, write the file, mark the document. ExportBatch runs
 * the same steps on a form that it never shows, with ComplectMode leaving out the save dialog and
 * the message about missing fields.
 */
#include "edo/windows/ExportXMLUnit.h"

#include "documents/PDUnit.h"
#include "edo/EdoExport.h"
#include "edo/EdoXml.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/Opener.h"
#include "shell/ProgramSettings.h"
#include "shell/UserMessages.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

using edo::EdoDocument;
using edo::EdoParty;

namespace {

const QString kCaption = QStringLiteral("Выгрузка XML для ЭДО");

// Ties a control's object name to the document member it edits. toFields and fromFields walk the
// same table, so a text field needs just one entry to go both ways.
struct TextField {
    const char* name;
    QString EdoDocument::*field;
};
// Each name must match one given to addEdit on the pages. The lists, the checkboxes and the date
// are not here and are copied one by one in toFields and fromFields.
const TextField kDocumentFields[] = {
    {"edDocNumber", &EdoDocument::DocNumber},   {"edSignINN", &EdoDocument::SignINN},
    {"edSignOrg", &EdoDocument::SignOrg},       {"edSignFoundation", &EdoDocument::SignFoundation},
    {"edSignPost", &EdoDocument::SignPost},     {"edSignFamily", &EdoDocument::SignFamily},
    {"edSignName", &EdoDocument::SignName},     {"edSignLastname", &EdoDocument::SignLastname},
    {"edSenderEDO", &EdoDocument::SenderEDO},   {"EDOName", &EdoDocument::EDOName},
    {"EDOINN", &EdoDocument::EDOINN},           {"edGoodName", &EdoDocument::GoodName},
    {"edGoodCount", &EdoDocument::GoodCount},   {"edGoodUnits", &EdoDocument::GoodUnits},
    {"edGoodOKEI", &EdoDocument::GoodOKEI},     {"edGoodPrice", &EdoDocument::GoodPrice},
    {"edGoodWoNDS", &EdoDocument::GoodWoNDS},   {"edGoodCost", &EdoDocument::GoodCost},
    {"edGoodCode", &EdoDocument::GoodCode},     {"ContractNumber", &EdoDocument::ContractNumber},
    {"ContractDate", &EdoDocument::ContractDate}, {"PaymentOrder", &EdoDocument::PaymentOrder},
    {"PayDate", &EdoDocument::PayDate},
};

// Holds just the suffix, as one entry serves both parties: "INN" stands for edSenderINN and
// edRecipientINN.
struct PartyField {
    const char* suffix;
    QString EdoParty::*field;
};
const PartyField kPartyFields[] = {
    {"Name", &EdoParty::Name},           {"IPFamily", &EdoParty::IPFamily},   {"IPName", &EdoParty::IPName},
    {"IPLastname", &EdoParty::IPLastname}, {"ID", &EdoParty::ID},             {"INN", &EdoParty::INN},
    {"Code", &EdoParty::Code},           {"Phone", &EdoParty::Phone},         {"EMail", &EdoParty::EMail},
    {"Address", &EdoParty::Address},     {"AddrIndex", &EdoParty::AddrIndex}, {"AddrReg", &EdoParty::AddrReg},
    {"AddrArea", &EdoParty::AddrArea},   {"AddrCity", &EdoParty::AddrCity},   {"AddrLocality", &EdoParty::AddrLocality},
    {"AddrStreet", &EdoParty::AddrStreet}, {"AddrHouse", &EdoParty::AddrHouse}, {"AddrBuilding", &EdoParty::AddrBuilding},
    {"AddrRoom", &EdoParty::AddrRoom},   {"BankAccount", &EdoParty::BankAccount}, {"BankName", &EdoParty::BankName},
    {"BankBik", &EdoParty::BankBik},     {"BankKS", &EdoParty::BankKS},
};

// The limit of what is typed into a field of the kind; a text shown in it
// already stays whole.
void limitTo(QLineEdit* edit, int length)
{
    // A 13-character text in a field to be limited to 9 gets a limit of 13, as setMaxLength would
    // otherwise cut the text.
    edit->setMaxLength(std::max(length, int(edit->text().size())));
}

// Selects the entry with this text. A stored value that the list lacks is added at its end, so
// that fromFields does not lose it; an empty value that is not in the list gives index -1, which
// leaves nothing selected.
void choose(QComboBox* box, const QString& text)
{
    int i = box->findText(text);
    if (i < 0 && !text.isEmpty()) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace

// Builds the pages and buttons first and connects the signals last, since the handlers use
// controls from several pages. No document is loaded here: LoadDoc does that once PD_ID is set.
TExportXMLForm::TExportXMLForm(AppContext& ctx) : TChildForm(ctx)
{
    setObjectName(QStringLiteral("TExportXMLForm"));
    setWindowTitle(kCaption);
    AskSaveFile = [this](const QString& proposed) {
        // A name typed without its extension is given ".xml".
        QFileDialog dialog(this, QStringLiteral("Укажите имя XML-файла"), proposed, QStringLiteral("XML-файлы (*.xml)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };

    Pager = new QTabWidget(this);
    Pager->setObjectName(QStringLiteral("Pager"));
    // The order of the tabs is also the meaning of the page number in edo::MissingField:
    // checkRequired passes it straight to Pager, so moving a tab means changing that number as
    // well.
    const struct {
        const char* name;
        const char* caption;
    } pages[] = {{"tsDocument", "Документ >"}, {"tsSender", "Отправитель >"}, {"tsRecipient", "Получатель >"}, {"tsGoods", "Услуги >"}};
    QList<QWidget*> made;
    for (const auto& p : pages) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(p.name));
        Pager->addTab(w, QString::fromUtf8(p.caption));
        made << w;
    }
    buildDocumentPage(made[0]);
    buildPartyPage(made[1], QStringLiteral("edSender"), QStringLiteral("Наименование организации или ИП отправителя:"));
    buildPartyPage(made[2], QStringLiteral("edRecipient"), QStringLiteral("Наименование организации или ИП получателя:"));
    buildServicesPage(made[3]);

    OKBtn = new QPushButton(QStringLiteral("Выгрузить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    SaveBtn = new QPushButton(QStringLiteral("Сохранить как"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    TestFileBtn = new QPushButton(QStringLiteral("Проверить файл"), this);
    TestFileBtn->setObjectName(QStringLiteral("TestFileBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TestFileBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pager, 1);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(OKBtn); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(SaveBtn); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    connect(TestFileBtn, &QPushButton::clicked, this, ui::Guard([this] {
        // The validation page of the product's web service ([Service] Host).
        const QString url = this->ctx().env().Settings.serviceUrl(QStringLiteral("/docs/forms/validation-xml"));
        if (!url.isEmpty())
            this->ctx().opener().open(url);
    }));
    // currentIndexChanged also fires when toFields selects an entry, so these handlers test
    // m_filling and do nothing while the form is being filled.
    connect(edSignType, &QComboBox::currentIndexChanged, this, [this] { applySignType(); });
    connect(edSenderType, &QComboBox::currentIndexChanged, this, [this] { applyPartyType(QStringLiteral("edSender")); });
    connect(edRecipientType, &QComboBox::currentIndexChanged, this, [this] { applyPartyType(QStringLiteral("edRecipient")); });
    connect(UseDetails, &QCheckBox::toggled, this, [this] { detailsToggled(); });
    connect(UsePriceCount, &QCheckBox::toggled, this, [this](bool on) {
        // A count of 1 is put in only when the user ticks the box and the field is empty; a loaded
        // or typed count stays.
        if (on && !m_filling && Edit(QStringLiteral("edGoodCount"))->text().isEmpty())
            Edit(QStringLiteral("edGoodCount"))->setText(QStringLiteral("1"));
    });
    // A choice in a list moves on to "Выгрузить".
    for (QComboBox* box : {edSignType, edSignTerms, edSignStatus, edSenderType, edRecipientType, edGoodNDS, edGoodType})
        connect(box, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, OKBtn, qOverload<>(&QWidget::setFocus)); }));
}

TExportXMLForm::~TExportXMLForm() = default;

// Opens the dialog in the host for one document. PD_ID is set before LoadDoc, which reads it;
// reload is kept for later and called after the document has been marked as sent.
TExportXMLForm* TExportXMLForm::Open(TChildWindowHost& host, int pdId, std::function<void()> reload, QAction* command)
{
    return OpenChildWindow<TExportXMLForm>(host, {.name = QStringLiteral("ExportXMLForm"), .command = command},
                                           {.prepare = [pdId, reload](TExportXMLForm& w) {
                                                w.PD_ID = pdId;
                                                w.OwnerReload = reload;
                                                w.LoadDoc();
                                            },
                                            .load = [](TExportXMLForm& w) { w.CancelBtn->setFocus(); }});
}

// Exports each document into folder without showing the form and returns the counts of written and
// refused ones. One form serves the whole list, so toFields has to replace what the previous
// document left in the controls.
TExportXMLForm::BatchResult TExportXMLForm::ExportBatch(AppContext& ctx, const QList<int>& ids, const QString& folder,
                                                        std::function<void()> reload)
{
    TExportXMLForm w(ctx);
    w.ComplectMode = true;
    w.SaveFolder = folder;
    w.OKCount = 0;
    w.OwnerReload = std::move(reload);
    BatchResult r;
    for (int id : ids) {
        w.PD_ID = id;
        // A document that cannot be loaded, lacks a required field, is not to replace an existing
        // file or fails to be written counts as refused, and the loop goes on: three IDs with one
        // such document give exported 2, refused 1. Only DocumentError is caught, so another
        // exception ends the batch.
        bool done = false;
        try {
            w.LoadDoc();
            done = w.OKBtnClick(nullptr);
        } catch (const DocumentError&) {
            done = false;
        }
        if (!done)
            ++r.refused;
    }
    r.exported = w.OKCount;
    return r;
}

void TExportXMLForm::LoadDoc()
{
    ctx().CheckConnection();
    m_doc = edo::LoadEdoDocument(ctx(), PD_ID);
    toFields();
}

void TExportXMLForm::toFields()
{
    // The setters below send change signals, and their handlers return while this is nonzero.
    // Without it, setChecked on UseDetails could call detailsToggled, which rebuilds the lines and
    // calls toFields again.
    ++m_filling;
    // QDateEdit ignores an invalid date, so without the fallback to today the previous date would
    // stay.
    edDocDate->setDate(m_doc.DocDate.isValid() ? m_doc.DocDate : ctx().clock().today());
    // Each loaded text is shown whole: a field's limit is for typing (an
    // entrepreneur's OGRN is longer than the KPP the code field starts with,
    // a firm's full name longer than the signer's organisation field).
    for (const TextField& f : kDocumentFields)
        ui::SetStoredText(Edit(QString::fromLatin1(f.name)), m_doc.*f.field);
    for (const auto& [prefix, party] : {std::pair<QString, const EdoParty*>{QStringLiteral("edSender"), &m_doc.Sender},
                                        std::pair<QString, const EdoParty*>{QStringLiteral("edRecipient"), &m_doc.Recipient}})
        for (const PartyField& f : kPartyFields)
            ui::SetStoredText(Edit(prefix + QString::fromLatin1(f.suffix)), party->*f.field);
    choose(edSignType, m_doc.SignType);
    choose(edSignTerms, m_doc.SignTerms);
    choose(edSignStatus, m_doc.SignStatus);
    choose(edSenderType, m_doc.Sender.Type);
    choose(edRecipientType, m_doc.Recipient.Type);
    choose(edGoodNDS, m_doc.GoodNDS);
    choose(edGoodType, m_doc.GoodType);
    UseGO->setChecked(m_doc.UseGO);
    UseGP->setChecked(m_doc.UseGP);
    UseDetails->setChecked(m_doc.UseDetails);
    UsePriceCount->setChecked(m_doc.UsePriceCount);
    SetSentDoc->setChecked(m_doc.SetSentDoc);
    // Only a user who may mark documents sets the sent mark.
    SetSentDoc->setEnabled(ctx().rights().ACCESS_PD_CLT_DOC);
    // A disabled box still keeps its state, so a mark that came with the document is cleared as
    // well.
    if (!ctx().rights().ACCESS_PD_CLT_DOC)
        SetSentDoc->setChecked(false);
    --m_filling;
    // The handlers were held back during the filling, so they run now, with all the fields in
    // place; showRequired, which they call, reads the controls back into m_doc.
    applySignType();
    applyPartyType(QStringLiteral("edSender"));
    applyPartyType(QStringLiteral("edRecipient"));
}

// Copies the controls into m_doc and overwrites what it held. Members without a control here stay
// as loaded or rebuilt.
void TExportXMLForm::fromFields()
{
    m_doc.DocDate = edDocDate->date();
    for (const TextField& f : kDocumentFields)
        m_doc.*f.field = Edit(QString::fromLatin1(f.name))->text();
    for (const auto& [prefix, party] : {std::pair<QString, EdoParty*>{QStringLiteral("edSender"), &m_doc.Sender},
                                        std::pair<QString, EdoParty*>{QStringLiteral("edRecipient"), &m_doc.Recipient}})
        for (const PartyField& f : kPartyFields)
            party->*f.field = Edit(prefix + QString::fromLatin1(f.suffix))->text();
    m_doc.SignType = edSignType->currentText();
    m_doc.SignTerms = edSignTerms->currentText();
    m_doc.SignStatus = edSignStatus->currentText();
    m_doc.Sender.Type = edSenderType->currentText();
    m_doc.Recipient.Type = edRecipientType->currentText();
    m_doc.GoodNDS = edGoodNDS->currentText();
    m_doc.GoodType = edGoodType->currentText();
    m_doc.UseGO = UseGO->isChecked();
    m_doc.UseGP = UseGP->isChecked();
    m_doc.UseDetails = UseDetails->isChecked();
    m_doc.UsePriceCount = UsePriceCount->isChecked();
    m_doc.SetSentDoc = SetSentDoc->isChecked() && ctx().rights().ACCESS_PD_CLT_DOC;
}

// Adapts the page to the kind of signer: an organisation has its name and post enabled and an INN
// of 10 digits, any other kind has 12. Disabled fields keep their text, and fromFields still
// copies it.
void TExportXMLForm::applySignType()
{
    if (m_filling)
        return;
    const QString t = edSignType->currentText();
    const bool org = t == edo::kSignOrg;
    Edit(QStringLiteral("edSignOrg"))->setEnabled(org);
    Edit(QStringLiteral("edSignPost"))->setEnabled(org);
    limitTo(Edit(QStringLiteral("edSignINN")), org ? 10 : 12);
    showRequired();
}

// Switches the code field between the KPP, 9 characters, and the ОГРН, up to 100, by the party's
// type. Going back to 9 does not shorten a longer number that is already there.
void TExportXMLForm::applyPartyType(const QString& prefix)
{
    if (m_filling)
        return;
    const bool ip = (prefix == u"edSender" ? edSenderType : edRecipientType)->currentText() == edo::kPartyIP;
    QLineEdit* code = Edit(prefix + QStringLiteral("Code"));
    if (QLabel* l = m_labels.value(code->objectName()))
        l->setText(ip ? QStringLiteral("ОГРН:") : QStringLiteral("КПП:"));
    limitTo(code, ip ? 100 : 9);
    showRequired();
}

// Makes the captions of required fields bold and the others normal. It reads the controls into
// m_doc first, because some conditions depend on the current choices.
void TExportXMLForm::showRequired()
{
    fromFields();
    // Every field the check asks for is bold: a field is required when
    // emptying it makes the check fail there.
    static const QStringList always = {
        QStringLiteral("edDocDate"),     QStringLiteral("edDocNumber"),   QStringLiteral("edSignType"),   QStringLiteral("edSignTerms"),
        QStringLiteral("edSignStatus"),  QStringLiteral("edSignFoundation"), QStringLiteral("edSignFamily"),
        QStringLiteral("edSignName"),    QStringLiteral("edSenderEDO"),   QStringLiteral("edGoodName"),   QStringLiteral("edGoodPrice"),
        QStringLiteral("edGoodCost"),    QStringLiteral("edGoodType"),
    };
    QStringList required = always;
    if (edo::SignINNRequired(m_doc))
        required << QStringLiteral("edSignINN");
    if (edo::SignOrgRequired(m_doc))
        required << QStringLiteral("edSignOrg") << QStringLiteral("edSignPost");
    for (const QString& prefix : {QStringLiteral("edSender"), QStringLiteral("edRecipient")}) {
        for (const char* s : {"Type", "Name", "ID", "INN", "Code", "BankAccount", "BankName", "BankBik", "BankKS"})
            required << prefix + QString::fromLatin1(s);
        // For a sender of type kPartyIP this adds edSenderIPFamily and edSenderIPName; the
        // patronymic stays optional.
        if ((prefix == u"edSender" ? m_doc.Sender : m_doc.Recipient).Type == edo::kPartyIP)
            required << prefix + QStringLiteral("IPFamily") << prefix + QStringLiteral("IPName");
    }
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
        QFont f = it.value()->font();
        f.setBold(required.contains(it.key()));
        it.value()->setFont(f);
    }
}

// Takes the edits into m_doc before the rebuilding, or toFields would replace them with older
// values.
void TExportXMLForm::detailsToggled()
{
    if (m_filling)
        return;
    fromFields();
    edo::RebuildEdoLines(ctx(), m_doc);
    toFields();
}

// Tests m_doc and not the controls, so fromFields has to run first. In a batch it only returns
// false; in the dialog it also leads the user to the field reported.
bool TExportXMLForm::checkRequired()
{
    const edo::MissingField m = edo::MissingEdoField(m_doc);
    if (m.isEmpty())
        return true;
    if (!ComplectMode) {
        Pager->setCurrentIndex(m.page);
        if (QWidget* w = findChild<QWidget*>(m.field))
            w->setFocus();
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не заполнено обязательное поле!"));
    }
    return false;
}

bool TExportXMLForm::OKBtnClick(QPushButton* sender)
{
    fromFields();
    if (!checkRequired())
        return false;
    // The choices are saved before the path is known, so cancelling the save dialog does not take
    // them back.
    edo::SaveEdoChoices(ctx(), m_doc);
    // The same ID names the file and is passed on to its content. Saving under another name
    // changes only the file name, not the ID within.
    const QString fileId = edo::NewEdoFileId(ctx(), m_doc);
    const QString fileName = fileId + QStringLiteral(".xml");
    QString path;
    if (ComplectMode) {
        path = QDir(SaveFolder).filePath(fileName);
    } else {
        const QString folder = SaveFolder.isEmpty() ? QDir::homePath() : SaveFolder;
        path = AskSaveFile ? AskSaveFile(QDir(folder).filePath(fileName)) : QString();
        if (path.isEmpty())
            return false;
        SaveFolder = QFileInfo(path).absolutePath();
    }
    // A file that is there already is replaced only when the user says so
    // (the save dialog has asked already).
    if (ComplectMode && QFileInfo::exists(path) &&
        !ctx().messages().AskQuestion(kCaption, QStringLiteral("Файл <b>") + QFileInfo(path).fileName().toHtmlEscaped() +
                                                    QStringLiteral("</b> уже существует.<br>Заменить его?")))
        return false;
    QString error;
    if (!edo::WriteEdoFile(path, edo::BuildEdoXml(m_doc, fileId, ctx().clock().now()), &error)) {
        ctx().messages().ShowInformation(QStringLiteral("Ошибка"),
                                   QStringLiteral("Не удается сохранить XML-файл.<br>") + error.toHtmlEscaped());
        return false;
    }
    // Reached only after a successful write, so a document is not marked here without its file.
    // The owner reloads only if MarkEdoSent returns true, and a failed reload does not turn the
    // finished export into a refusal.
    if (m_doc.SetSentDoc && edo::MarkEdoSent(ctx(), m_doc) && OwnerReload) {
        try {
            OwnerReload();
        } catch (...) {
            // The journal reloads at its next refresh.
        }
    }
    // In the dialog "Выгрузить" closes the window, while "Сохранить как" leaves it open for
    // another copy.
    if (ComplectMode)
        ++OKCount;
    else if (sender == OKBtn)
        CloseWindow();
    return true;
}

void TExportXMLForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("ehlektronnyj_dokumentooborot.html"));
        return;
    }
    TChildForm::keyPressEvent(e);
}

}  // namespace kv
