// Files dropped onto a window from the desktop's file manager.
//
// A window that accepts files creates a TFileDropTarget for itself with the
// work it does per drop; the target accepts drags that carry local files and,
// on the drop, hands the work a TFileCatcher:
//
//   new TFileDropTarget(this, [this](TFileCatcher& drop) {
//       for (int i = 0; i < drop.GetDroppedCount(); ++i)
//           AddFile(drop.GetFile(i));
//   });
//
// The catcher finishes the drop when it goes out of scope, exactly once, also
// when the work throws.
//
// Dropped files are read, never taken away: a drop is always finished as a
// copy, so that the file manager keeps the files also when they were dragged
// as a move (with Shift held).
#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace kv::ui {

class TFileCatcher {
public:
    // target: the window the files were dropped on.
    TFileCatcher(QDropEvent* drop, QWidget* target);
    ~TFileCatcher();
    TFileCatcher(const TFileCatcher&) = delete;
    TFileCatcher& operator=(const TFileCatcher&) = delete;

    // How many files were dropped.
    int GetDroppedCount() const { return int(m_files.size()); }
    // The full path of file idx (from 0); "" outside the dropped files.
    QString GetFile(int idx) const { return m_files.value(idx); }
    // The drop point in the window's coordinates; true when it lies inside
    // the window.
    bool GetDropPosition(QPoint& point) const;

    // The local files a drag carries, in its order.
    static QStringList LocalFiles(const QMimeData* data);

private:
    QDropEvent* m_drop;
    QWidget* m_target;
    QStringList m_files;
};

// Accepts a drag or a drop of files as a copy (or, from a source that offers
// no copy, as a link); one that offers neither is refused. Returns whether it
// was accepted.
bool AcceptFilesAsCopy(QDropEvent* event);

class TFileDropTarget : public QObject {
public:
    using Handler = std::function<void(TFileCatcher&)>;
    // Accepts dropped files on window for as long as it exists.
    TFileDropTarget(QWidget* window, Handler handler);
    ~TFileDropTarget() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Handler m_handler;
};

}  // namespace kv::ui
