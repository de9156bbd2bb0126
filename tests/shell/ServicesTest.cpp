#include "shell/windows/BellPlayer.h"
#include "shell/windows/DesktopOpener.h"
#include "shell/windows/DesktopUnit.h"
#include "support/TempDir.h"

#include <QDesktopServices>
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
    desk.RunFile(name);
    desk.RunFile("https://example.org/manual");
    desk.RunFile("");
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), name);
    EXPECT_EQ(recorder.opened[1], QUrl("https://example.org/manual"));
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

#include "ServicesTest.moc"
