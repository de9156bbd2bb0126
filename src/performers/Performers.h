// The directory of performers (Исполнители): carriers, movers,
// subcontractors and the company's own organisations that carry out orders.
// A performer is never removed, only made inactive, and other windows find it
// by its short name among the active rows, so that name is unique among
// them.
//
// The store below holds everything the performer card and the performer list
// do to the table: the card's checks and saves (the full save and the quick
// save that gives a new card its key), the list with the filter's condition,
// the default performer and the delete. Every value is bound; the rights are
// checked here, where the change is made, and not only by the windows that
// hide their commands.
#pragma once

#include "platform/db/SqlCondition.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

// The characters of the taxpayer number and of the KPP, each a part of
// ИспИННКПП ("number/KPP"); the other fields take their columns' lengths.
namespace performer_limits {
inline constexpr int Inn = 25;
}  // namespace performer_limits

namespace performer_texts {
inline const QString Gone = QStringLiteral("Исполнитель <b>удален</b> другим пользователем.");
}  // namespace performer_texts

struct Performer {
    int ID = 0;
    QString Name;         // Исполнитель: the short name
    QString FullName;     // ИспПолнНаим
    QString Category;     // the name of its Категории row
    bool Our = false;     // Наш: "Наша организация"
    int PayTypeIndex = 0; // the position in the list of pay types (caches().PAY_TYPE)
    QString Phone, Fax, EMail, Notes;
    QString INN, KPP;
    int Code = 0;         // the kind of taxpayer number: 0 ИНН, 1 УНП, 2 БИН
    QString OGRN, OKATO, OKPO;
    QString Address, FaktAddress, PostAddress;
    QString BankAccount, BankName, CorAccount, BIK;
    QString Director;     // ИспВЛице: "В лице"
    QString Basis;        // ИспНаОсновании
    QString DirMark;      // ИспПодпись
};

// A name as the cards store it: every "\" becomes "/", every pair of
// apostrophes one double quote, the remaining apostrophes go; blanks at the
// ends are trimmed.
QString CleanPerformerName(const QString& name);
// Whether a typed character is refused in a name field: ', [, ] and \.
bool RefusedNameCharacter(QChar c);

// ИспИННКПП: the number, "/" and the KPP when both are given; the number
// alone without a KPP; empty without a number (blanks at the ends left
// out). It is read back with SplitInnKpp of the clients' directory.
QString JoinInnKpp(const QString& inn, const QString& kpp);
// The kind of taxpayer number from the first three letters of its label
// ("ИНН:" 0, "УНП:" 1, "БИН:" 2; anything else 0), and the label of a kind.
int TaxNumberKind(const QString& label);
QString TaxNumberLabel(int code);

// "%text%" for a like ... escape '!' that finds the text as it is typed:
// "%", "_" and "!" of the text stand for themselves.
QString LikeContainsLiteral(const QString& text);

// The result of a save: stored, or refused with the message to show; neither
// when the user answered "Нет" to a question.
struct PerformerSaveResult {
    bool stored = false;
    Refusal refusal;
};

// A row of the performer list.
struct PerformerRow {
    int ID = 0;
    QString Name;
    QString Phone;
    QString InnKpp;
    bool Default = false;
};

class PerformerStore {
public:
    explicit PerformerStore(AppContext& ctx) : m_ctx(ctx) {}

    // The names of Категории by name.
    QStringList Categories();
    // The category a new card starts with: the category marked Умолчание,
    // else the only one when there is exactly one, else none ("").
    QString NewCardCategory();

    // The stored performer; a performer whose category is gone shows the
    // first category. nullopt when there is no such row.
    std::optional<Performer> Load(int id);
    // Whether the security service has verified the performer.
    bool Verified(int id);
    // The verification lock: with "Предпроверка перевозчиков" on, a verified
    // performer is changed only by users with ACCESS_VERIFIED_EDIT.
    bool LockedByVerification(int id);
    // Whether the signed-in user may change the stored performer (0: create
    // a new one).
    bool Editable(int id);

    // The card's save: the checks in the card's order (required fields,
    // phone and e-mail when the settings ask for them, a name held by
    // another active performer, the same taxpayer number and KPP), then the
    // row is written. The name is cleaned and stored whole; the full name
    // takes the short name when empty. A new performer gets its key in p.ID.
    // createdInCard: the performer was stored by the quick save of the card
    // that saves it now, so the right to create performers suffices.
    // storeWith: further work stored with the performer, in the same
    // transaction, once its row is written (the CRM conversion of a contact);
    // what it throws undoes the save.
    // payCondRequired: the payment terms are required ("Условия оплаты" of
    // the settings, the card's save button): a new performer, or a stored
    // one without terms, is refused with client_texts::NoPayCond.
    PerformerSaveResult Save(Performer& p, bool createdInCard = false,
                             const std::function<void(int performerId)>& storeWith = {},
                             bool payCondRequired = false);
    // Whether the stored performer has no payment terms.
    bool PayCondMissing(int id);
    // Stores a new performer with its name and category only, so that the
    // windows that need its key can open; p.ID then holds the key.
    PerformerSaveResult QuickSave(Performer& p);

    // Whether an active performer other than exceptId has a taxpayer value
    // that contains the number (the warning on leaving the field).
    bool InnTaken(const QString& inn, int exceptId);

    // The active performers by name that the condition selects (an empty
    // condition selects all).
    QList<PerformerRow> List(const SqlCondition& condition = {});
    // Marks one performer as the default one, or none.
    Refusal SetDefault(int id);
    Refusal ClearDefault();
    // Makes the performer inactive together with its vehicles and the
    // drivers whose main vehicle is one of them; its contact persons, staff,
    // terms, contracts and files stay. Needs ACCESS_EDITOR_WRK_DEL.
    Refusal Delete(int id);

private:
    // The category's key; 0 when there is no such category.
    int categoryId(const QString& name);
    // The checks that the full and the quick save share after the name is
    // cleaned: the name, then the taxpayer number (with the question when
    // duplicates are allowed).
    std::optional<PerformerSaveResult> checkDuplicates(const Performer& p, bool newRow, bool quick);

    AppContext& m_ctx;
};

}  // namespace kv
