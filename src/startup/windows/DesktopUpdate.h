// The update on the main window: its check, news and download (the logic's
// UpdateCheck) shown in the notice panels, the command "Проверить
// обновления" and the what's-new window.
#pragma once

#include "startup/UpdateCheck.h"

#include <QObject>

#include <functional>

namespace kv {

class TDesktopForm;
class TUpdatePanels;

class TDesktopUpdate : public QObject, public UpdateSurface {
    Q_OBJECT

public:
    explicit TDesktopUpdate(TDesktopForm& desk);
    ~TDesktopUpdate() override;

    UpdateCheck* Check = nullptr;
    TUpdatePanels* Panels = nullptr;

    // The manual check (the command and the notice).
    void CheckUpdateBtnClick();
    // The what's-new window: the notes of the published version, or those
    // built into the program.
    void OpenInnovations(bool NewVersion);
    // The timers of the check and the news; the link "Что нового" of the
    // question dialog. Once the shared windows exist.
    void Start();
    bool Downloading() const { return Check->Downloading(); }

    // How the updater is started and the program ended (replaced in tests).
    std::function<bool(const QString& program, const QStringList& arguments)> startProcess;
    std::function<void()> quit;

    // UpdateSurface
    void ShowNews(const QString& text) override;
    void ShowNewVersionNotice() override;
    void HideNewVersionNotice() override;
    void SetUpdatePanelVisible(bool visible) override;
    void SetDownloadProgress(qint64 received, qint64 total) override;
    void SetCheckUpdateEnabled(bool enabled) override;
    bool StartUpdater(const QStringList& arguments) override;
    void QuitForUpdate() override;
    void SaveUserSetting() override;
    bool CloseWindows() override;

private:
    TDesktopForm& m_desk;
    bool m_linked = false;
};

}  // namespace kv
