#include "shell/windows/BellPlayer.h"
#include "shell/windows/DesktopOpener.h"
#include "shell/ExtractData.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/ExtractDataUnit.h"
#include "support/ModalAnswerer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kv;

namespace kv::testing {

// Stands in for the desktop's programs: records what it is asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

}  // namespace kv::testing

TEST(Services, RunFileHandsTheWholeNameToTheDesktop)
{
    kv::testing::TUrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    AppContext ctx;
    ctx.setOpener(std::make_shared<DesktopOpener>());
    TDesktopForm desk(ctx);
    test::TempDir dir;
    // Quotes, blanks and signs that a command line would split on stay in the name.
    const QString name = dir.file("Счет \"№ 5\" & del.pdf");
    dir.write("Счет \"№ 5\" & del.pdf", "%PDF");
    desk.RunFile(name);
    desk.RunFile("https://example.org/manual");
    desk.RunFile("");
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), name);
    EXPECT_EQ(recorder.opened[1], QUrl("https://example.org/manual"));
}

TEST(Services, AFileTheDesktopCannotOpenIsToldInAMessage)
{
    kv::testing::TUrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    // A desktop that names no program for PDF files.
    test::TempDir bin;
    bin.write("xdg-mime", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(bin.file("xdg-mime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    AppContext ctx;
    ctx.setOpener(std::make_shared<DesktopOpener>());
    TDesktopForm desk(ctx);
    test::TempDir dir;
    dir.write("Счет.pdf", "%PDF");
    QStringList shown;
    {
        test::ModalAnswerer ok([&shown](QDialog* d) {
            if (auto* label = d->findChild<QLabel*>("Message"))
                shown << label->text();
            d->accept();
        });
        desk.RunFile(dir.file("Счет.pdf"));
        desk.RunFile(dir.file("Нет такого.pdf"));
        EXPECT_EQ(ok.titles, QStringList({"Ошибка", "Ошибка"}));
    }
    qputenv("PATH", path);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(recorder.opened.isEmpty());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("нет программы для файлов этого вида")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("Счет.pdf"));
}

// After a document is shown the program's active window steps back, so that
// the document's window below it comes to the front; with no window of the
// program active nothing moves.
TEST(Services, TheActiveWindowStepsBackForAShownDocument)
{
    struct ZOrderChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ZOrderChange)
                ++count;
            return false;
        }
    } changes;
    QWidget own;
    own.resize(200, 100);
    own.show();
    QApplication::setActiveWindow(&own);
    own.installEventFilter(&changes);
    DesktopOpener opener;
    opener.ActivateNextVisibleWindow();
    EXPECT_EQ(changes.count, 1);
    QApplication::setActiveWindow(nullptr);
    opener.ActivateNextVisibleWindow();
    EXPECT_EQ(changes.count, 1);
}

// A link the desktop has no program for (a phone call, a messenger, mail
// with no mail program) is told to the user, not only on the terminal; a
// caller with a message of its own opens quietly.
TEST(Services, ALinkTheDesktopCannotOpenIsToldInAMessage)
{
    AppContext ctx;
    ctx.setOpener(std::make_shared<DesktopOpener>());
    TDesktopForm desk(ctx);
    QStringList shown;
    test::ModalAnswerer ok([&shown](QDialog* d) {
        if (auto* label = d->findChild<QLabel*>("Message"))
            shown << label->text();
        d->accept();
    });
    // The offscreen desktop opens no link at all.
    EXPECT_FALSE(ctx.opener().open("tel:+79161234567"));
    EXPECT_FALSE(ctx.opener().open("whatsapp://send?phone=79161234567"));
    EXPECT_FALSE(ctx.opener().open("mailto:office@veter.example"));
    EXPECT_EQ(ok.titles, QStringList({"Ошибка", "Ошибка", "Ошибка"}));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].contains("Не удалось позвонить по номеру <b>+79161234567</b>")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("программу по умолчанию")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("whatsapp://send?phone=79161234567")) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].contains("нет почтовой программы")) << shown[2].toStdString();
    EXPECT_FALSE(ctx.opener().openQuietly("tel:+79161234567"));
    EXPECT_EQ(ok.titles.size(), 3);
}

TEST(Services, PayTypesFollowTheList)
{
    AppContext ctx;
    TDesktopForm desk(ctx);
    EXPECT_EQ(desk.GetPayTypeForField(0), 3);
    EXPECT_EQ(desk.GetPayTypeForBase(3), 0);
    // A shorter list: a type beyond it shows as its last entry.
    desk.PAY_TYPE = {"с НДС", "без НДС"};
    EXPECT_EQ(desk.GetPayTypeForField(0), 1);
    EXPECT_EQ(desk.GetPayTypeForField(1), 0);
}

TEST(Services, SoundsComeFromTheProgramFolder)
{
    test::TempDir dir;
    SetBellFolder(dir.path());
    EXPECT_EQ(BellFile(1), "");
    EXPECT_EQ(BellFile(2), "");
    dir.write("event.wav", QByteArray("RIFF"));
    dir.write("question.wav", QByteArray("RIFF"));
    EXPECT_EQ(BellFile(1), dir.file("event.wav"));
    EXPECT_EQ(BellFile(2), dir.file("question.wav"));
    EXPECT_EQ(BellFile(3), "");
    // Silent here: no audio output, or a file that is no sound; nothing fails.
    PlayBell(1);
    PlayBell(2);
    PlayBell(0);
    SetBellFolder({});
}

namespace {

// Whether a library whose file name holds the text is loaded in this process.
bool libraryLoaded(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

}  // namespace

TEST(Services, QtMultimediaIsLoadedWhenTheFirstSoundPlays)
{
    // Nothing of the windows' libraries brings it in at start.
    EXPECT_FALSE(libraryLoaded("libQt6Multimedia"));
    // The sound module beside the program.
    test::TempDir dir;
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("KV_PROGRAM_DIR") + QStringLiteral("/kalvaro-sound.so"),
                            dir.file("kalvaro-sound.so")));
    SetBellFolder(dir.path());
    PlayBell(1);  // no sound file yet: nothing to play, nothing loaded
    EXPECT_FALSE(libraryLoaded("kalvaro-sound"));
    EXPECT_FALSE(libraryLoaded("libQt6Multimedia"));
    dir.write("event.wav", QByteArray("RIFF"));
    PlayBell(1);
    EXPECT_TRUE(libraryLoaded("kalvaro-sound"));
    EXPECT_TRUE(libraryLoaded("libQt6Multimedia"));
    SetBellFolder({});
}

#include "ServicesTest.moc"

TEST(Services, TheClipboardFeedsTheRequisitesParser)
{
    QClipboard* clipboard = QApplication::clipboard();
    AppContext ctx;
    ExtractData& x = ctx.extractData();
    clipboard->setText("ИНН 7701234567\r\nКПП 770101001\r\n");
    ExtractClipboard(x);
    EXPECT_EQ(x.ExtractBtnTag, 1);
    EXPECT_EQ(x.INN, "7701234567");
    EXPECT_EQ(x.KPP, "770101001");

    clipboard->setText("г. Москва,\r\nул. Ленина, д. 1");
    GetFullStr();
    EXPECT_EQ(clipboard->text(), "г. Москва,ул. Ленина, д. 1");
}

TEST(Services, MessagesOfLogicAreTheSharedDialogs)
{
    DialogMessages messages;
    QStringList titles;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titles << d->windowTitle();
            d->done(0);
        }
    });
    answer.start(10);
    messages.ShowInformation("Сообщение", "<b>Текст</b>");
    EXPECT_FALSE(messages.AskQuestion("Подтверждение действия", "Продолжить?"));
    messages.ShowLongInformation("Пользователи в системе", "<b>Иванов</b>");
    EXPECT_EQ(titles, (QStringList{"Сообщение", "Подтверждение действия", "Пользователи в системе"}));
}
