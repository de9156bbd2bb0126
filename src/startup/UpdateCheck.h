// The program keeps itself up to date from the product's web service
// ([Service] Host; nothing is asked when it is not set): shortly after the
// main window is shown it fetches the news and, when the setting allows,
// checks for a newer version or user manual; the user can check by hand. A
// new version is downloaded beside the program as "Kalvaro.new", saved only
// when whole and checked (its size, and the checksum the service publishes,
// when it publishes one), and installed by the outside updater after a
// restart the user agrees to; nothing downloaded is run by the program.
#pragma once

#include "platform/net/Download.h"
#include "platform/net/HttpClient.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QThread;
class QTimer;

namespace kv {

class AppContext;

// The files of the update folder of the web service.
inline const QString kPublishedVersionFile = QStringLiteral("Kalvaro.txt");
inline const QString kPublishedProgramFile = QStringLiteral("Kalvaro.exe");
inline const QString kPublishedChecksumFile = QStringLiteral("Kalvaro.sha256");
inline const QString kManualSizeFile = QStringLiteral("UserManual.txt");
inline const QString kManualFile = QStringLiteral("UserManual.pdf");
inline const QString kNewsFile = QStringLiteral("news.txt");
inline const QString kPublishedNotesFile = QStringLiteral("Innovations.txt");

// Versions ("3.0.12") compared part by part as numbers, a missing part
// being 0: < 0, 0, > 0; nullopt when one of them is no version.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// The text of the news or the notes: UTF-8 when the answer says so or
// starts with its mark, otherwise windows-1251 (the service's code page).
QString DecodeServiceText(const QByteArray& body, const QByteArray& contentType);

// The news as the orders journal shows it: the service's HTML read as
// plain text (its tags gone, a line break where it broke lines, the web
// address of a link after its text, its entities decoded, blanks run
// together), at most kNewsChars characters ("…" after a cut). Nothing of
// it is rendered as markup: the journal makes links of its http and https
// addresses only. The answer itself is refused above kNewsBytes.
inline constexpr qsizetype kNewsChars = 600;
inline constexpr qint64 kNewsBytes = 256 * 1024;
QString NewsText(const QString& html);

// What the windows show of the update: the new-version notice, the news,
// the download's panel and progress, the check command.
class UpdateSurface {
public:
    virtual ~UpdateSurface() = default;
    // The news as plain text (NewsText).
    virtual void ShowNews(const QString& text) = 0;
    virtual void ShowNewVersionNotice() = 0;
    virtual void HideNewVersionNotice() = 0;
    virtual void SetUpdatePanelVisible(bool visible) = 0;
    // total -1 while unknown.
    virtual void SetDownloadProgress(qint64 received, qint64 total) = 0;
    virtual void SetCheckUpdateEnabled(bool enabled) = 0;
    // Starts the outside updater hidden with the arguments; false when it
    // could not be started.
    virtual bool StartUpdater(const QStringList& arguments) = 0;
    // Ends the program at once after the hand-over to the updater (also when
    // the updater could not be started).
    virtual void QuitForUpdate() = 0;
    // Writes the user's options before the program ends for the update.
    virtual void SaveUserSetting() {}
    // Closes the open windows before the program ends for the update, as an
    // exit does; false when one stays open (its user keeps unsaved edits).
    virtual bool CloseWindows() { return true; }
};

class UpdateCheck : public QObject {
    Q_OBJECT

public:
    UpdateCheck(AppContext& ctx, UpdateSurface& surface, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // What every request uses (time-outs, trusted certificates).
    net::HttpOptions httpOptions;

    // The update folder's address, ending in "/update/"; "" without a host.
    QString UpdateURL() const;

    // The answers of the last checks: the text, or "!ERROR!".
    QString ResultUpdate;
    QString ResultManual;
    QString ResultNews;
    // The program file's size as the service announces it; 0 until known.
    qint64 WebFileSize = 0;

    // Once-only timers, started when the main window is shown.
    QTimer* CheckUpdateTimer = nullptr;  // 2000 ms: the automatic check
    QTimer* NewsTimer = nullptr;         // 100 ms: the news
    QTimer* UpdateTimer = nullptr;       // 1000 ms after a download: the install step
    void StartTimers();

    void NewsTimerTimer();
    void CheckUpdateTimerTimer();
    // manual: the command or the notice (every outcome is told); otherwise
    // the silent automatic check.
    void CheckUpdateBtnClick(bool manual);
    // From "Да" to the install step.
    bool Downloading() const { return m_downloading; }
    void UpdateTimerTimer();

    // The notes of the published version; nullopt (with the reason) when
    // they could not be fetched.
    std::optional<QString> FetchInnovations(QString* error);

    // The program folder's "Kalvaro.new" and "Updater".
    QString NewVersionPath() const;
    QString UpdaterPath() const;

private:
    // Small answers (a version number, a size) by default.
    QString fetchText(const QString& file, qint64 maxBytes = 64 * 1024, QString (*read)(const QString&) = nullptr);
    void startDownload();
    void DownloadProgress(qint64 received, qint64 total);
    void DownloadTerminate();
    bool othersSignedIn();
    void info(const QString& title, const QString& html);
    bool ask(const QString& title, const QString& html);

    AppContext& m_ctx;
    UpdateSurface& m_surface;
    bool m_downloading = false;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    net::DownloadResult m_download;
};

}  // namespace kv
