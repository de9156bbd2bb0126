// "Редактирование статуса": the grants of one rights profile on two pages,
// "Полномочия" (one box "Доступ" a right) and "Поля данных" (the boxes
// "Просмотр" and "Изменение" of each group of order fields), each under the
// bold rows of its sections. Ticking "Изменение" ticks "Просмотр"; clearing
// "Просмотр" clears "Изменение". The search box shows only the rows whose
// caption contains the text; "Перейти" jumps to a section. "Сохранить"
// stores every key of the profile in one go; "Экспорт в Excel" writes both
// pages into a workbook. Rows this installation does not offer are not
// shown and are stored as not granted.
#pragma once

#include "admin/RightsProfiles.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TStatusEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TStatusEditForm(AppContext& ctx);

    static TStatusEditForm* Open(TChildWindowHost& host, int id);

    int ProfileID = 0;
    QString ProfileName;

    QTabWidget* Pager = nullptr;
    QTableWidget* Gridlok = nullptr;  // "Полномочия"
    QTableWidget* Grid = nullptr;     // "Поля данных"
    QLineEdit* TextSearch = nullptr;
    ui::TLinkLabel* SectionMenuBtn = nullptr;
    ui::TLinkLabel* NoSearchBtn = nullptr;
    QMenu* SectionMenu = nullptr;
    QTimer* SearchTimer = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    // The file the export writes ("" when cancelled); replaced by tests.
    std::function<QString(const QString& suggested)> ChooseExportFile;

    // What this installation offers of the conditional rows.
    RightsAvailability Offered;

    // Shows the profile's grants.
    void LoadGrants(const ProfileGrants& grants);
    // The grants as the boxes stand.
    ProfileGrants Grants() const;
    // The row of a key in its grid; -1 when there is none.
    int RowOf(const QString& key) const;

    // True when stored; the window then closes.
    bool OKBtnClick();
    // The file written, or "".
    QString ExportBtnClick();
    // The search text applied to the active page.
    void Search(const QString& text);
    void NoSearchBtnClick();
    // The captions of the active page's sections; scrolls to one.
    QStringList SectionCaptions() const;
    void GoToSection(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    QTableWidget* activeGrid() const;
    bool m_stored = false;
    // The grants as the editor read them: a save writes the boxes changed
    // since.
    ProfileGrants m_loaded;
    bool m_coupling = false;
    int m_lastRow = 0;
};

}  // namespace kv
