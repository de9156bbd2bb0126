// The way list forms: one line each, in code order. A form whose editions
// are null builds no sheet yet.
#include "documents/WayListFrame.h"

namespace kv::waylist {

const QList<FormEntry>& FormRegistry()
{
    static const QList<FormEntry> forms = {
        {Form4S, QStringLiteral("4-С"), &Form4SEditions},
        {Form4P, QStringLiteral("4-П"), &Form4PEditions},
        {FormPG1, QStringLiteral("ПГ-1"), &FormPG1Editions},
        {FormN6, QStringLiteral("№ 6"), &FormN6Editions},
        {Form3S, QStringLiteral("3-С"), &Form3SEditions},
        {Form4M, QStringLiteral("4-М"), &Form4MEditions},
        {Form6S, QStringLiteral("6-С"), &Form6SEditions},
        {FormESM2, QStringLiteral("ЭСМ-2"), &FormESM2Editions},
    };
    return forms;
}

}  // namespace kv::waylist
