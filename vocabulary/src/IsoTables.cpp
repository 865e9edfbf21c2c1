/*
 * Serves two code tables, countries and currencies, whose rows come from the two included row
 * headers and are handed to the VocabTable base. The lookups scan the entries in table order and
 * compare codes as exact text, and the list methods return copies in that same order.
 */
#include "vocabulary/IsoTables.h"

namespace vocabulary {

namespace {

// C and M fix the order of the codes in a row; the enums below index by that order, so the two
// must change together.
constexpr Row C(int32_t id, uint32_t nameRes, std::u16string_view alpha2, std::u16string_view alpha3,
                std::u16string_view numeric)
{
    return Row{.id = id, .nameRes = nameRes, .codes = {alpha2, alpha3, numeric}};
}
constexpr Row M(int32_t id, uint32_t nameRes, std::u16string_view alpha, std::u16string_view numeric)
{
    // A currency has two codes, so the third slot stays empty.
    return Row{.id = id, .nameRes = nameRes, .codes = {alpha, numeric, {}}};
}

#include "IsoCountryRows.h"
#include "IsoCurrencyRows.h"

enum { Alpha2, Alpha3, Numeric };
enum { CurAlpha, CurNumeric };

} // namespace

CRovIsoCountry::CRovIsoCountry() : VocabTable(kCountries) {}

bool CRovIsoCountry::GetNext(int& pos, int32_t& id, QString& name, QString& alpha2,
                             QString& alpha3, QString& numeric) const
{
    // A null entry ends the walk, and the output arguments then keep their values.
    const Entry* e = Next(pos);
    if (!e)
        return false;
    id = e->id;
    name = e->name;
    alpha2 = e->codes[Alpha2];
    alpha3 = e->codes[Alpha3];
    numeric = e->codes[Numeric];
    return true;
}

QString CRovIsoCountry::GetAlpha2(int32_t id) const
{
    const Entry* e = Find(id);
    return e ? e->codes[Alpha2] : QString();
}

QString CRovIsoCountry::GetNameByAlpha2(const QString& code) const
{
    // The comparison is case-sensitive: the code has to be spelled as in the table. The first
    // match wins, and an unknown code gives an empty name.
    for (const Entry& e : Entries())
        if (e.codes[Alpha2] == code)
            return e.name;
    return {};
}

bool CRovIsoCountry::IsAlpha2Code(const QString& code) const
{
    // Also turns away the empty text before the scan.
    if (code.size() != 2)
        return false;
    for (const Entry& e : Entries())
        if (e.codes[Alpha2] == code)
            return true;
    return false;
}

QString CRovIsoCountry::GetDescription(int32_t id) const
{
    const Entry* e = Find(id);
    if (!e)
        return {};
    // Three lines: for Poland the name, then "PL,POL", then "616".
    return e->name + QStringLiteral("\r\n") + e->codes[Alpha2] + QLatin1Char(',') + e->codes[Alpha3] +
           QStringLiteral("\r\n") +
           e->codes[Numeric];
}

std::vector<CountryItem> CRovIsoCountry::GetCountries() const
{
    std::vector<CountryItem> rows;
    for (const Entry& e : Entries())
        rows.push_back({e.id, e.name, e.codes[Alpha2], e.codes[Alpha3], e.codes[Numeric]});
    return rows;
}

Items CRovIsoCountry::GetListItems(ListText form) const
{
    Items items;
    for (const Entry& e : Entries()) {
        switch (form) {
        case ListText::Codes:
            items.push_back({e.id, e.codes[Alpha2]});
            break;
        case ListText::Names:
            items.push_back({e.id, e.name});
            break;
        case ListText::CodesAndNames:
            // Gives the code in brackets before the name, as in "(PL) " and the name.
            items.push_back({e.id, QLatin1Char('(') + e.codes[Alpha2] + QLatin1String(") ") + e.name});
            break;
        }
    }
    return items;
}

CRovIsoCurency::CRovIsoCurency() : VocabTable(kCurrencies) {}

bool CRovIsoCurency::GetNext(int& pos, int32_t& id, QString& name, QString& alpha,
                             QString& numeric) const
{
    const Entry* e = Next(pos);
    if (!e)
        return false;
    id = e->id;
    name = e->name;
    alpha = e->codes[CurAlpha];
    numeric = e->codes[CurNumeric];
    return true;
}

bool CRovIsoCurency::IsAlphaCode(const QString& code) const
{
    for (const Entry& e : Entries())
        if (e.codes[CurAlpha] == code)
            return true;
    return false;
}

bool CRovIsoCurency::IsNumericCode(const QString& code) const
{
    // Numeric codes are texts with their leading zeros, so "8" does not match "008".
    for (const Entry& e : Entries())
        if (e.codes[CurNumeric] == code)
            return true;
    return false;
}

std::vector<CurrencyItem> CRovIsoCurency::GetCurrencies() const
{
    std::vector<CurrencyItem> rows;
    for (const Entry& e : Entries())
        rows.push_back({e.id, e.name, e.codes[CurAlpha], e.codes[CurNumeric]});
    return rows;
}

Items CRovIsoCurency::GetListItems(bool alpha) const
{
    Items items;
    for (const Entry& e : Entries())
        items.push_back({e.id, e.codes[alpha ? CurAlpha : CurNumeric]});
    return items;
}

} // namespace vocabulary
