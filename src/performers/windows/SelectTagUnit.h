// "Выбор меток": the user ticks tags of performers or of vehicles, which
// the window that opened the picker uses as a list filter. The picker is
// handed the names its opener shows and gives back the ticked names (joined
// by "; ") and their IDs (joined by ","), both in name order.
#pragma once

#include "shell/windows/ChildForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TSelectTagForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectTagForm(AppContext& ctx);

    using HandBack = std::function<void(const QString& names, const QString& ids)>;
    // Opens a picker under the opener's base name ("SenderSelectWorkerTagForm").
    // tagMode: the opener's mode; modes 2, 12 and 32 list vehicle tags, the
    // others performer tags.
    static TSelectTagForm* Open(TChildWindowHost& host, const QString& baseName, const QString& caption, int tagMode,
                                const QString& currentNames, HandBack handBack);

    int TagMode = 0;
    // The names ticked on opening.
    QStringList CurTag;

    QTableWidget* TagGrid = nullptr;  // hidden ID, the tick, the name
    QCheckBox* SelectAll = nullptr;
    QLineEdit* Search = nullptr;
    QPushButton* NoTagsBtn = nullptr;
    QPushButton* ReadyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // "Готово": hands back the ticked tags and closes.
    void ReadyBtnClick();
    // "Без меток": unticks all and hands back nothing.
    void NoTagsBtnClick();
    void ApplySearch(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    HandBack m_handBack;
    int m_lastChanged = -1;
    bool m_loading = false;
};

}  // namespace kv
