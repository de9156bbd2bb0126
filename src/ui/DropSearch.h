// A search box whose list drops down under a choice box, over the rows
// below it (it moves nothing), as the filters pick a client or a performer
// from a long list: entering the box turns it white, empties it, shows its
// "далее" and opens the list, filled anew by the loader; typing hides the
// rows whose name and hidden text (phone, INN) do not contain the text,
// without regard to case, and selects the first row shown; "далее", F3,
// Down and Page Down select the next row shown, Up the one before;
// Ctrl+Backspace empties the text; Enter or a double click picks the row;
// "Отменить поиск" closes the search. Closing gives the box its grey
// background and placeholder back and hides "далее" and the list.
//
//   m_search = new ui::TDropSearch(this, ClientSearch, Client, [this] { return LoadRows(); });
//   connect(m_search, &ui::TDropSearch::picked, this, [this](const QString& name) { ... });
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QListWidget;
class QWidget;

namespace kv::ui {

class TLinkLabel;

class TDropSearch : public QObject {
    Q_OBJECT

public:
    struct Row {
        QString name;    // shown
        QString hidden;  // searched too (phone and INN/KPP)
    };
    using Loader = std::function<QList<Row>()>;

    // box: the search field (its owner sets its name and limits); anchor:
    // the choice box the list drops under; the list spans from the
    // anchor's left edge to the end of "далее". The panel is a child of
    // the box's window.
    TDropSearch(QLineEdit* box, QWidget* anchor, Loader loader);

    QLineEdit* Box = nullptr;
    TLinkLabel* NextSearch = nullptr;  // "далее", beside the box (the owner lays it out)
    QWidget* Panel = nullptr;
    QListWidget* Grid = nullptr;
    TLinkLabel* NoSearchBtn = nullptr;

    bool isOpen() const;
    // The rows shown for the text.
    void Change(const QString& text);
    void FindNext();
    void FindPrevious();
    // Picks the selected row shown (picked() with its name), then closes.
    void Pick();
    void Close();

    static const QString kPlaceholder;  // " Найти"

Q_SIGNALS:
    void picked(const QString& name);
    // "Отменить поиск" was clicked (the search is closed).
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void open();
    void place();

    QWidget* m_anchor;
    Loader m_loader;
    QStringList m_hidden;
};

}  // namespace kv::ui
