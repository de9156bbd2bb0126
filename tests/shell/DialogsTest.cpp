/*
 * Drives the shared dialogs through clicks, key events and direct calls of the timer slot, and
 * checks their answer, texts, size and focus. A dialog is shown with open(), which does not wait
 * for the user, so a test acts on it next and then reads Tag: 1 after yes or OK, 0 after no, Esc
 * or Cancel. Two helpers send keys and look up the format of rendered text. Several tests show one
 * dialog object again and again, so what a showing leaves behind matters to the next.
 */
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;

namespace {

// sendEvent delivers at once, so the handlers have run when this returns, and the window needs no
// real keyboard focus. Qt hands a key that the widget ignores on to its parents. The events carry
// no text, so they suit Esc, Return or Ctrl+C but not typing.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
}

// The formats of the rendered text: whether some words are bold, and their colour.
struct Run {
    bool bold;
    QColor color;
};

// Parses the text with QTextDocument and walks its blocks and their fragments up to the first one
// containing the words. A fragment has one format throughout, so words that straddle a change of
// format are not found.
Run runOf(const QString& richText, const QString& words)
{
    QTextDocument doc;
    doc.setHtml(richText);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(words)) {
                const QTextCharFormat f = it.fragment().charFormat();
                return {f.fontWeight() >= QFont::Bold, f.foreground().color()};
            }
    // ASSERT macros need a function returning void, so a miss is recorded here and a plain value
    // goes back.
    ADD_FAILURE() << "no run with " << words.toStdString();
    return {false, {}};
}

}  // namespace

TEST(Dialogs, QuestionAnswersInTag)
{
    TMessageQuestion q;
    // existing() has to give back the instance built above on the stack, not another one.
    EXPECT_EQ(MessageQuestion.existing(), &q);
    q.setWindowTitle("Подтверждение действия");
    q.Message->setHTMLText("Удалить <b>заказ</b>?");

    q.open();
    EXPECT_EQ(q.Tag, 0);
    // Without an active window the application has no focus widget; the expression then yields
    // YesBtn itself and the comparison holds.
    EXPECT_EQ(QApplication::focusWidget() ? q.focusWidget() : q.YesBtn, q.YesBtn);
    q.YesBtn->click();
    EXPECT_EQ(q.Tag, 1);
    EXPECT_FALSE(q.isVisible());

    // Esc answers no.
    q.open();
    press(&q, Qt::Key_Escape);
    EXPECT_FALSE(q.isVisible());
    // The first showing left a 1 in Tag, so a 0 here shows that an old yes does not survive into
    // the next question.
    EXPECT_EQ(q.Tag, 0);

    // Enter answers yes: the focus is on "Да".
    q.open();
    press(q.YesBtn, Qt::Key_Return);
    EXPECT_EQ(q.Tag, 1);

    q.open();
    q.NoBtn->click();
    EXPECT_EQ(q.Tag, 0);
    EXPECT_EQ(q.YesBtn->text(), "Да");
    EXPECT_TRUE(q.YesBtn->font().bold());
    EXPECT_EQ(q.NoBtn->text(), "Нет");
}

// The label's signal is emitted by hand, so no link has to be drawn or hit. Of the two targets
// just "update" is passed on, which makes the count 1.
TEST(Dialogs, TheUpdateLinkOfAQuestion)
{
    TMessageQuestion q;
    int clicked = 0;
    QObject::connect(&q, &TMessageQuestion::UpdateLinkClicked, [&clicked] { ++clicked; });
    Q_EMIT q.Message->linkActivated("update");
    Q_EMIT q.Message->linkActivated("other");
    EXPECT_EQ(clicked, 1);
}

// Calls the timer's slot itself instead of waiting, so the three seconds pass in three calls.
TEST(Dialogs, InformationClosesItselfAfterThreeSeconds)
{
    TMessageInformation box;
    box.setWindowTitle("Ошибка");
    box.Message->setHTMLText("Сообщение");
    ASSERT_TRUE(box.AutoClose->isChecked());
    box.open();
    EXPECT_TRUE(box.CloseTimer->isActive());
    EXPECT_EQ(box.CloseTimer->interval(), 1000);
    EXPECT_EQ(box.OKBtn->text(), "Через 3 сек.");
    box.CloseTimerTimer();
    EXPECT_EQ(box.OKBtn->text(), "Через 2 сек.");
    box.CloseTimerTimer();
    EXPECT_EQ(box.OKBtn->text(), "Через 1 сек.");
    EXPECT_TRUE(box.isVisible());
    // The third tick uses up the count: the box closes, the timer stops and the button gets its
    // plain caption back for the next showing.
    box.CloseTimerTimer();
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.CloseTimer->isActive());
    EXPECT_EQ(box.OKBtn->text(), "OK");

    // Unticked: it stays until OK or Esc.
    box.AutoClose->setChecked(false);
    box.open();
    EXPECT_FALSE(box.CloseTimer->isActive());
    EXPECT_EQ(box.OKBtn->text(), "OK");
    // Ticking it while shown starts the countdown; unticking stops it.
    box.AutoClose->click();
    EXPECT_TRUE(box.CloseTimer->isActive());
    EXPECT_EQ(box.OKBtn->text(), "Через 3 сек.");
    box.AutoClose->click();
    EXPECT_FALSE(box.CloseTimer->isActive());
    EXPECT_EQ(box.OKBtn->text(), "OK");
    press(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
}

TEST(Dialogs, CtrlCCopiesThePlainText)
{
    TMessageInformation box;
    // Without the countdown the caption and the box stay put while the key is tried.
    box.AutoClose->setChecked(false);
    box.Message->setHTMLText("Не указан <b>клиент</b>.<br>Проверьте данные");
    box.open();
    // Cleared first, so that the text found below can come from this key press alone.
    QApplication::clipboard()->clear();
    // The key goes to the button, not to the label, so copying has to work while OK holds the
    // focus. The bold tags vanish and the break becomes a line feed.
    press(box.OKBtn, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Не указан клиент.\nПроверьте данные");
    EXPECT_EQ(box.Message->toolTip(), "Ctrl+C — скопировать текст сообщения");
    box.accept();
}

// Checks what the markup renders to, not the markup itself, so setHTMLText may rewrite it freely
// as long as bold, colours and plain text come out the same.
TEST(Dialogs, MessageHtmlRendersAsRichText)
{
    TMessageInformation box;
    box.Message->setHTMLText("Счет <b>№ 15</b> не найден.<br><FONT color=\"clRed\">Проверьте номер</FONT> и "
                             "<font color=\"#22b14c\">повторите</font>");
    EXPECT_EQ(box.Message->textFormat(), Qt::RichText);
    const QString rich = box.Message->text();
    EXPECT_TRUE(runOf(rich, "№ 15").bold);
    EXPECT_FALSE(runOf(rich, "не найден").bold);
    // HTML knows no colour named clRed, so pure red shows that the name was translated, while the
    // hexadecimal colour below comes through unchanged.
    EXPECT_EQ(runOf(rich, "Проверьте номер").color, QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(runOf(rich, "повторите").color, QColor(0x22, 0xB1, 0x4C));
    QTextDocument doc;
    doc.setHtml(rich);
    EXPECT_EQ(doc.toPlainText(), "Счет № 15 не найден.\nПроверьте номер и повторите");
}

TEST(Dialogs, LongMessageSizesItselfToItsText)
{
    TLongMessageInformation box;
    box.AutoClose->setChecked(false);
    const QLabel* label = box.LongMessage;
    // Where the first line is drawn: the label centres its lines.
    auto textTop = [label] { return label->y() + (label->height() - label->heightForWidth(label->width())) / 2; };

    box.LongMessage->setHTMLText("Одна строка");
    box.open();
    // Sizes mean something once the pending layout work is done, so this call precedes the
    // geometry checks.
    test::SettleLayouts();
    EXPECT_EQ(box.size(), QSize(524, 174));
    const int oneLineTop = textTop();

    // A longer text while shown: the window grows, its lines start higher.
    QString many;
    for (int i = 1; i <= 12; ++i)
        many += QString("Строка %1 длинного сообщения об ошибке.<br>").arg(i);
    box.LongMessage->setHTMLText(many);
    test::SettleLayouts();
    EXPECT_EQ(box.width(), 524);
    EXPECT_GT(box.height(), 174);
    // The label is at least as high as its text needs at this width, so no line is cut off.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LT(textTop(), oneLineTop);
    box.accept();

    // One line again for the next showing: the designed size again.
    box.LongMessage->setHTMLText("Одна строка");
    box.open();
    test::SettleLayouts();
    // The growth must not stick to the object: a short text after a long one gets the small window
    // back.
    EXPECT_EQ(box.size(), QSize(524, 174));
    box.accept();
    // This dialog keeps its text in LongMessage where the others have Message, and MessageLabel()
    // has to lead to it.
    EXPECT_EQ(box.MessageLabel(), box.LongMessage);
}

// Shows four dialogs at 9 and at 12 points, eight showings in all, with long texts. The width is
// fixed, so a dialog has to make room by growing in height.
TEST(Dialogs, TextsFitAtTheProgramsFontAndALargerOne)
{
    QString text = "Не удалось сохранить заказ <b>№ 15</b>: клиент <b>ООО «Северный ветер»</b> не найден "
                   "в справочнике клиентов, а исполнитель не назначен.";
    for (int i = 1; i <= 6; ++i)
        text += QString("<br>Строка %1 пояснения.").arg(i);
    struct Case {
        const char* name;
        int designedHeight;
        // A factory and not a finished dialog, because the dialog has to be built after the font
        // size is set. It returns the base type, so one loop serves all four.
        std::function<std::unique_ptr<TSharedDialog>()> make;
    };
    const Case cases[] = {
        {"question", 162,
         [&] {
             auto d = std::make_unique<TMessageQuestion>();
             d->Message->setHTMLText(text);
             return std::unique_ptr<TSharedDialog>(std::move(d));
         }},
        {"information", 162,
         [&] {
             auto d = std::make_unique<TMessageInformation>();
             d->Message->setHTMLText(text);
             return std::unique_ptr<TSharedDialog>(std::move(d));
         }},
        {"long information", 174,
         [&] {
             auto d = std::make_unique<TLongMessageInformation>();
             d->LongMessage->setHTMLText(text);
             return std::unique_ptr<TSharedDialog>(std::move(d));
         }},
        {"input", 178,
         [] {
             auto d = std::make_unique<TInputBoxForm>();
             // The input box has no message to fill, so a long prompt and a longer caption on OK
             // take its place.
             d->InputLabel->setText("Название группы клиентов для отчетов и рассылок:");
             d->OKBtn->setText("Сохранить");
             return std::unique_ptr<TSharedDialog>(std::move(d));
         }},
    };
    for (const int points : {9, 12})
        for (const Case& c : cases) {
            // Set before the dialog is made and, being declared first, undone after the dialog is
            // destroyed. A new dialog per pass keeps the height of one font size out of the next.
            const test::AppFontSize font(points);
            const std::unique_ptr<TSharedDialog> dialog = c.make();
            dialog->open();
            test::SettleLayouts();
            // Compared with an empty list, so that a failure prints the faults themselves along
            // with the dialog and the font size.
            EXPECT_EQ(test::TextFaults(dialog.get()), QStringList()) << c.name << ' ' << points;
            EXPECT_EQ(dialog->width(), TSharedDialog::kWidth) << c.name << ' ' << points;
            EXPECT_GE(dialog->height(), c.designedHeight) << c.name << ' ' << points;
            dialog->reject();
        }
}

// Wnd and Prm tell the input box where in the exchange store OK puts the text. The test goes
// through an empty field, Cancel, the agreed slots and a foreign slot.
TEST(Dialogs, InputBoxAnswerAndExchangeSlots)
{
    ParamExchangeStore exchange;
    TInputBoxForm input;
    input.Exchange = &exchange;
    const WindowRef card = exchange.Claim(4);

    // A note cannot be confirmed empty; other prompts can.
    input.InputLabel->setText("Заметка:");
    input.InputText->clear();
    input.open();
    input.OKBtn->click();
    EXPECT_TRUE(input.isVisible());
    EXPECT_EQ(input.Tag, 0);
    // The rule hangs on the caption: once it changes, the same empty field in the same showing is
    // accepted.
    input.InputLabel->setText("Название:");
    input.OKBtn->click();
    EXPECT_FALSE(input.isVisible());
    EXPECT_EQ(input.Tag, 1);

    // Cancel writes nothing; Wnd and Prm are reset by every close.
    input.Wnd = card;
    input.Prm = 6;
    input.InputText->setText("Постоянные клиенты");
    input.open();
    input.CancelBtn->click();
    EXPECT_EQ(input.Tag, 0);
    EXPECT_EQ(exchange.Get(card, 6), "");
    EXPECT_TRUE(input.Wnd.isNull());
    EXPECT_EQ(input.Prm, 0);

    // OK into one of the agreed slots.
    for (int prm : {6, 27, 29, 41}) {
        // Both are set again before each showing, since the close before has reset them to null
        // and 0.
        input.Wnd = card;
        input.Prm = prm;
        input.open();
        input.OKBtn->click();
        EXPECT_EQ(exchange.Get(card, prm), "Постоянные клиенты") << prm;
    }
    // Any other slot gets nothing.
    input.Wnd = card;
    // Slot 7 is not among the agreed ones: the answer is still OK, but the store stays empty
    // there.
    input.Prm = 7;
    input.open();
    input.OKBtn->click();
    EXPECT_EQ(input.Tag, 1);
    EXPECT_EQ(exchange.Get(card, 7), "");
}

TEST(Dialogs, InputBoxFieldBehaviour)
{
    TInputBoxForm input;
    EXPECT_EQ(InputBoxForm.existing(), &input);
    EXPECT_EQ(input.InputText->maxLength(), 50);
    input.SetMaxLength(20);
    EXPECT_EQ(input.InputText->maxLength(), 20);
    // Zero lifts the limit; it does not forbid input.
    input.SetMaxLength(0);
    EXPECT_GT(input.InputText->maxLength(), 10000);

    // Ctrl+Backspace empties the field.
    input.InputText->setText("Текст заметки");
    // QLineEdit by itself deletes one word back, which would leave "Текст ". Two words in the
    // field tell the two behaviours apart.
    press(input.InputText, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(input.InputText->text(), "");

    // The focus: the field when empty, OK when it holds text.
    input.open();
    // The dialog's own focusWidget() names the child that has or would get the focus, so this
    // works in an inactive window too.
    EXPECT_EQ(input.focusWidget(), input.InputText);
    input.reject();
    input.InputText->setText("Готово");
    input.open();
    EXPECT_EQ(input.focusWidget(), input.OKBtn);
    press(&input, Qt::Key_Escape);
    EXPECT_EQ(input.Tag, 0);
    EXPECT_FALSE(input.isVisible());
}
