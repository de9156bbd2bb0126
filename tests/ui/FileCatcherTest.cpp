/*
 * Checks how a window takes files dropped on it. A drop target is attached to a plain widget, drag
 * and drop events are sent to it directly, and its callback reads the number of files, their paths
 * and the drop point from the catcher it is given. sendEvent() returns after the handlers have
 * run, so results captured by reference can be checked right after it. Refusals, errors in the
 * callback and the choice of copy over move are covered too.
 */
#include "ui/ErrorReport.h"
#include "ui/UFileCatcher.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kv::ui;

namespace {

// The caller owns the result and must keep it alive while events that point to it are in use.
QMimeData* files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

// A drag that enters the window and is dropped at pos.
bool dropOn(QWidget* w, QMimeData* data, QPointF pos)
{
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so a true result can only come from a handler that accepted the drop.
    drop.setAccepted(false);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

}  // namespace

TEST(DroppedFiles, CountPathsAndPoint)
{
    QWidget window;
    window.resize(300, 200);
    const QString longPath = "/tmp/" + QString(300, QChar(u'д')) + ".pdf";
    const QStringList paths{"/tmp/Счет № 1.pdf", "/tmp/Акт.docx", longPath};

    int count = -1;
    QStringList got;
    QString outside;
    QPoint at;
    bool inside = false;
    new TFileDropTarget(&window, [&](TFileCatcher& drop) {
        count = drop.GetDroppedCount();
        for (int i = 0; i < count; ++i)
            got.append(drop.GetFile(i));
        // Valid indexes run from 0 to count - 1, so this asks for one past the end.
        outside = drop.GetFile(count);
        inside = drop.GetDropPosition(at);
    });
    EXPECT_TRUE(window.acceptDrops());

    std::unique_ptr<QMimeData> data(files(paths));
    // The drop is finished.
    EXPECT_TRUE(dropOn(&window, data.get(), QPointF(40, 50)));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(got, paths);
    EXPECT_EQ(got.last().size(), longPath.size());
    EXPECT_EQ(outside, "");
    EXPECT_TRUE(inside);
    EXPECT_EQ(at, QPoint(40, 50));

    // x = 400 lies beyond the window's width of 300, so the callback runs but GetDropPosition()
    // returns false.
    dropOn(&window, data.get(), QPointF(400, 50));
    EXPECT_FALSE(inside);
}

TEST(DroppedFiles, TheDropIsFinishedAlsoWhenTheWorkFails)
{
    QStringList shown;
    SetApplicationErrorReporter([&shown](const QString& m) { shown.append(m); });
    QWidget window;
    new TFileDropTarget(&window, [](TFileCatcher&) { throw std::runtime_error("Файл с таким именем уже есть"); });
    std::unique_ptr<QMimeData> data(files({"/tmp/a.pdf"}));
    EXPECT_TRUE(dropOn(&window, data.get(), QPointF(1, 1)));
    EXPECT_EQ(shown, QStringList{"Файл с таким именем уже есть"});
    // The reporter is shared by the whole program and holds a reference to the local list, so it
    // must be cleared before that list goes away.
    SetApplicationErrorReporter({});
}

TEST(DroppedFiles, OnlyLocalFilesAreTaken)
{
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a.pdf"), QUrl::fromLocalFile("/tmp/b.pdf")});
    EXPECT_EQ(TFileCatcher::LocalFiles(&data), QStringList{"/tmp/b.pdf"});
    QMimeData text;
    text.setText("просто текст");
    EXPECT_TRUE(TFileCatcher::LocalFiles(&text).isEmpty());
    EXPECT_TRUE(TFileCatcher::LocalFiles(nullptr).isEmpty());

    // A drag without files is refused.
    QWidget window;
    new TFileDropTarget(&window, [](TFileCatcher&) {});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // One local file beside the web link is enough for the drag to be accepted.
    QDragEnterEvent withFiles(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &withFiles);
    EXPECT_TRUE(withFiles.isAccepted());
}

TEST(DroppedFiles, FilesDraggedAsAMoveAreTakenAsCopies)
{
    QWidget window;
    window.resize(300, 200);
    int count = 0;
    new TFileDropTarget(&window, [&](TFileCatcher& drop) { count = drop.GetDroppedCount(); });
    std::unique_ptr<QMimeData> data(files({"/tmp/Акт.pdf"}));

    // Shift held: the file manager offers a move, which would have it remove
    // the file once the window took it.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), offered, data.get(), Qt::LeftButton, Qt::ShiftModifier);
    // Confirms that the event really proposes a move; without that the copy checks below would
    // prove nothing.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // The drop is a new event with its own action, so the target has to choose the copy again
    // here, not just on entry.
    QDropEvent drop(QPointF(5, 5), offered, data.get(), Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(count, 1);

    // A source that offers nothing but a move is refused.
    count = 0;
    QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
    // Sent although the entry was refused: the drop handler must refuse by itself and leave the
    // callback uncalled, hence a count of 0.
    QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_EQ(count, 0);
}
