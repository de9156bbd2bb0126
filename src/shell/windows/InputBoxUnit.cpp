/*
 * Runs the one-line input box, shared through InputBoxForm, and the helpers that ask a question
 * with it. AskText prepares the box, runs it modally, reads Tag and the text, and then restores
 * the defaults other callers rely on. Callers may also drive the box directly and have OK put the
 * text into an exchange slot. Closing resets the window and slot, so these must be set before each
 * run.
 */
#include "shell/windows/InputBoxUnit.h"

#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kv {

SharedDialogSlot<TInputBoxForm> InputBoxForm;

bool TInputBoxForm::IsExchangeSlot(int prm)
{
    return prm == 6 || prm == 27 || prm == 29 || prm == 41;
}

TInputBoxForm::TInputBoxForm(QWidget* parent) : TSharedDialog(parent, 178)
{
    setObjectName(QStringLiteral("InputBoxForm"));
    auto* col = new QVBoxLayout(body());
    col->setContentsMargins(24, 18, 24, 14);
    col->setSpacing(6);
    InputLabel = new QLabel(body());
    InputLabel->setObjectName(QStringLiteral("InputLabel"));
    col->addWidget(InputLabel);
    InputText = new QLineEdit(body());
    InputText->setObjectName(QStringLiteral("InputText"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    InputText->setFont(f);
    InputText->setMinimumHeight(28);
    ui::LimitToFormat(InputText, 50);
    // Routes the field's key presses through eventFilter, which handles Ctrl+Backspace.
    InputText->installEventFilter(this);
    col->addWidget(InputText);
    col->addStretch(1);

    buttonLayout()->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), buttonStrip());
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    OKBtn->setDefault(true);
    OKBtn->setMinimumWidth(96);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), buttonStrip());
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setMinimumWidth(96);
    buttonLayout()->addWidget(OKBtn);
    buttonLayout()->addWidget(CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TInputBoxForm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &TInputBoxForm::CancelBtnClick));
    // Every box offers itself to the slot, including the temporary one AskText makes; the
    // destructor withdraws it.
    InputBoxForm.adopt(this);
}

TInputBoxForm::~TInputBoxForm()
{
    InputBoxForm.release(this);
}

// Zero or a negative n gives 32767, which is QLineEdit's own default maximum.
void TInputBoxForm::SetMaxLength(int n)
{
    // Each use names its own limit: the column the answer is stored in.
    ui::LimitToFormat(InputText, n > 0 ? n : 32767);
}

void TInputBoxForm::showEvent(QShowEvent* e)
{
    // Cleared on each showing, so a 1 left from an earlier OK cannot pass for an answer when the
    // box is closed some other way.
    Tag = 0;
    TSharedDialog::showEvent(e);
    // With a text already filled in, the focus goes to OK, so Enter confirms it at once.
    if (InputText->text().isEmpty())
        InputText->setFocus();
    else
        OKBtn->setFocus();
}

bool TInputBoxForm::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Backspace empties the field.
    if (watched == InputText && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
            InputText->clear();
            // Returning true keeps the key press from reaching the field as well.
            return true;
        }
    }
    return TSharedDialog::eventFilter(watched, event);
}

void TInputBoxForm::OKBtnClick()
{
    // A note is never confirmed empty.
    if (InputLabel->text() == u"Заметка:" && InputText->text().isEmpty())
        return;
    // Must come before accept(), which ends in done(), where Wnd and Prm are reset. With Prm at
    // its default 0 nothing is handed over.
    if (IsExchangeSlot(Prm) && Exchange)
        Exchange->Put(Wnd, Prm, InputText->text());
    Tag = 1;
    accept();
}

void TInputBoxForm::CancelBtnClick()
{
    Tag = 0;
    reject();
}

void TInputBoxForm::done(int r)
{
    // OK, Cancel and Esc all pass through here, so no slot is carried over to the next use.
    TSharedDialog::done(r);
    Wnd = {};
    Prm = 0;
}

std::optional<QString> AskNewName(const QString& title, int maxLength)
{
    return AskText({title, QStringLiteral("Название:"), {}, maxLength, QStringLiteral("Создать")});
}

std::optional<QString> AskText(const TextQuestion& question)
{
    std::unique_ptr<TInputBoxForm> own;
    TInputBoxForm* box = InputBoxForm;
    if (!box) {
        own = std::make_unique<TInputBoxForm>();
        box = own.get();
    }
    box->setWindowTitle(question.title);
    box->InputLabel->setText(question.label);
    // The limit goes first so that the starting text meets this question's limit, not the previous
    // one's.
    box->SetMaxLength(question.maxLength);
    box->InputText->setText(question.text);
    box->InputText->setEchoMode(question.secret ? QLineEdit::Password : QLineEdit::Normal);
    box->OKBtn->setText(question.button);
    box->exec();
    // Read before the clearing below, which would otherwise lose a secret answer.
    const QString text = box->InputText->text();
    box->InputText->setEchoMode(QLineEdit::Normal);
    // A shared box outlives this call, so the secret must not stay in its field.
    if (question.secret)
        box->InputText->clear();
    box->OKBtn->setText(QStringLiteral("OK"));
    box->SetMaxLength(50);
    // Tested last, so the box is restored after a cancel too. An empty text confirmed with OK is
    // returned as an empty string, not as nullopt.
    if (box->Tag != 1)
        return std::nullopt;
    return text;
}

}  // namespace kv
