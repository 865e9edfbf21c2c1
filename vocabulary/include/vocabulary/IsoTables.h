// ISO 3166-1 countries and ISO 4217 currencies.
#pragma once

#include "vocabulary/VocabTable.h"

namespace vocabulary {

// A country as the pickers list it.
struct CountryItem {
    int32_t id = 0;
    QString name, alpha2, alpha3, numeric;
};

class CRovIsoCountry : public VocabTable {
public:
    CRovIsoCountry();
    // The row at pos (and advances pos); false past the last row, outputs unchanged.
    bool GetNext(int& pos, int32_t& id, QString& name, QString& alpha2, QString& alpha3,
                 QString& numeric) const;
    QString GetAlpha2(int32_t id) const;
    // The name of the row whose alpha-2 code equals code (exactly).
    QString GetNameByAlpha2(const QString& code) const;
    bool IsAlpha2Code(const QString& code) const;
    // Name, CR LF, alpha-2 "," alpha-3, CR LF, numeric.
    QString GetDescription(int32_t id) const;
    // The rows in order, with every column.
    std::vector<CountryItem> GetCountries() const;
    // The item texts of the three list forms: the code, the name, "(code) name".
    enum class ListText { Codes, Names, CodesAndNames };
    Items GetListItems(ListText form) const;
};

struct CurrencyItem {
    int32_t id = 0;
    QString name, alpha, numeric;
};

class CRovIsoCurency : public VocabTable {
public:
    CRovIsoCurency();
    bool GetNext(int& pos, int32_t& id, QString& name, QString& alpha, QString& numeric) const;
    QString GetName(int32_t id) const { return NameOf(id); }
    bool IsAlphaCode(const QString& code) const;
    bool IsNumericCode(const QString& code) const;
    std::vector<CurrencyItem> GetCurrencies() const;
    // One item per row: its alphabetic (alpha true) or numeric code.
    Items GetListItems(bool alpha) const;
};

extern CRovIsoCountry g_RovIsoCountry;
extern CRovIsoCurency g_RovIsoCurency;

} // namespace vocabulary
