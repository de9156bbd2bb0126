// Every editor of the program refuses control characters, whoever made it:
// pasted into a line editor they go (a tab or a line break becomes a
// blank), in a memo tabs and line breaks stay; a viewer shows its text as
// given, and a spin box keeps its own rules.
#include "shell/HtmlText.h"
#include "support/QtPrinters.h"
#include "ui/HtmlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kPasted = QStringLiteral("ООО") + QChar(0x01) + QStringLiteral(" «Ромашка»\tМосква\nд.") + QChar(0x0B)
                        + QStringLiteral("5") + QChar(0x1F) + QChar(0x7F) + QChar(0x85) + QStringLiteral("!");

}  // namespace

TEST(TextInputRules, EditorsOfEveryWindowRefuseControlCharacters)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* line = new QLineEdit(&dialog);
    auto* memo = new QPlainTextEdit(&dialog);
    auto* rich = new QTextEdit(&dialog);
    auto* viewer = new QPlainTextEdit(&dialog);
    viewer->setReadOnly(true);
    auto* spin = new QSpinBox(&dialog);
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(memo), static_cast<QWidget*>(rich),
                       static_cast<QWidget*>(viewer), static_cast<QWidget*>(spin)})
        layout->addWidget(w);
    dialog.show();

    QApplication::clipboard()->setText(kPasted);
    line->paste();
    EXPECT_EQ(line->text(), QStringLiteral("ООО «Ромашка» Москва д. 5!"));
    line->setText(QStringLiteral("a") + QChar(0x02) + QStringLiteral("b"));
    EXPECT_EQ(line->text(), QStringLiteral("ab"));

    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ООО «Ромашка»\tМосква\nд.\n5!"));
    memo->setPlainText(QStringLiteral("x") + QChar(0x03) + QStringLiteral("y"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("xy"));
    rich->insertPlainText(QStringLiteral("r") + QChar(0x04) + QStringLiteral("s"));
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("rs"));
    // Undone, the paste goes as a whole.
    memo->clear();
    memo->paste();
    memo->undo();
    EXPECT_EQ(memo->toPlainText(), QString());

    const QString shown = QStringLiteral("журнал") + QChar(0x01);
    viewer->setPlainText(shown);
    EXPECT_EQ(viewer->toPlainText(), shown);
    spin->setValue(7);
    EXPECT_EQ(spin->value(), 7);
}

// Rich text loads no picture but the program's own: a label, a grid cell
// or a hint naming a file (or "/dev/zero") shows nothing in its place, and a
// text from outside is shown as plain text with the program's links.
TEST(TextInputRules, RichTextLoadsNoOutsidePicture)
{
    QTemporaryDir dir;
    QImage big(400, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(big.save(file));
    const QString hostile = QStringLiteral("<img src=\"%1\"><IMG SRC='file://%1'><table background=\"%1\"><tr>"
                                           "<td style=\"background-image: url(%1)\">текст</td></tr></table>")
                                .arg(file);
    kv::ui::THtmlLabel label;
    label.setHTMLText(hostile);
    label.show();
    EXPECT_LT(label.sizeHint().width(), 200);
    EXPECT_LT(label.sizeHint().height(), 200);
    // The program's own pictures stay.
    EXPECT_EQ(kv::WithoutOutsideResources(QStringLiteral("<IMG src=\":/journal/pictures/1.svg\"> <img src=\"idx:2\">")),
              QStringLiteral("<IMG src=\":/journal/pictures/1.svg\"> <img src=\"idx:2\">"));

    // A picture taken out leaves no tag to be made of what stood around it,
    // and one naming a program's source beside an outside one goes too.
    EXPECT_EQ(kv::WithoutOutsideResources(QStringLiteral("<<img src=x>img src=/dev/zero>")),
              QStringLiteral("&lt;img src=/dev/zero>"));
    EXPECT_EQ(kv::WithoutOutsideResources(QStringLiteral("<IM<img x>G SRC=/dev/zero> <b >т</b>")),
              QStringLiteral("&lt;IMG SRC=/dev/zero> <b >т</b>"));
    EXPECT_EQ(kv::WithoutOutsideResources(QStringLiteral("<img data-a='src=:/x' src=\"/dev/zero\">т")), QStringLiteral("т"));

    // A control's hint: shown without what would load.
    QWidget control;
    control.setToolTip(QStringLiteral("<b>Клиент</b>") + hostile);
    control.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), control.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&control, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<img"), Qt::CaseInsensitive)) << QToolTip::text().toStdString();
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral(" background="))) << QToolTip::text().toStdString();
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("url("))) << QToolTip::text().toStdString();
    QToolTip::hideText();

    kv::ui::THtmlLabel news;
    news.setOutsideText(QStringLiteral("<img src=\"%1\"> см. https://kv.example/a?b=1&c=2.").arg(file));
    EXPECT_EQ(news.HTMLText(), QStringLiteral("&lt;img src=&quot;%1&quot;&gt; см. "
                                              "<a href=\"https://kv.example/a?b=1&amp;c=2\">https://kv.example/a?b=1&amp;c=2</a>.")
                                   .arg(file));
    EXPECT_EQ(news.plainText(), QStringLiteral("<img src=\"%1\"> см. https://kv.example/a?b=1&c=2.").arg(file));
}
