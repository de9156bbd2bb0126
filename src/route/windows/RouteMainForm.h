// The route helper's one window: the map page of the web service in an
// embedded browser. Once a page has loaded, the page's text is asked for
// every 100 ms; when its third line shows the distance, the answer is
// written beside the helper and, in a hidden run, the helper ends. A page
// that shows no distance within the time limit ends a hidden run without an
// answer, and in the shown window a notice says so.
#pragma once

#include "route/RouteFiles.h"

#include <QWidget>

class QLabel;
class QTimer;
class QWebEngineView;

namespace kv::route {

class TMainForm : public QWidget {
    Q_OBJECT

public:
    // helperFolder: where Route.ini and Output.ini lie; show: the map is
    // shown to the user and the window stays open after the answer.
    TMainForm(const QString& helperFolder, bool show, QWidget* parent = nullptr);

    QWebEngineView* Chromium1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* Notice = nullptr;
    // The page's text as the browser last delivered it.
    QString mySource;

    // Takes the request and starts loading the map page; false when there
    // is no request (or, in a hidden run, no map page is set): the helper
    // ends. A shown window without a map page says so in its notice.
    bool FormCreate();

    // The text a run without a window prints when it ends without an answer.
    QString failure() const { return m_failure; }

Q_SIGNALS:
    // The answer was written.
    void answered();
    // No answer: the reason is in failure().
    void failed();

private:
    void Chromium1LoadEnd();
    void Timer1Timer();
    void giveUp(const QString& why);

    QString m_folder;
    bool m_show = false;
    RouteRequest m_request;
    HelperSettings m_settings;
    QTimer* m_limit = nullptr;
    QString m_failure;
    QString m_loadError;
};

}  // namespace kv::route
