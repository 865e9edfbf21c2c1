// Conversion of Polish texts between the character encodings users pick for
// import files. The standard encodings are decoded and encoded by iconv as
// a whole; the table's letter codes serve only the old encodings no codec
// knows, where only the 18 Polish letters change. Every character is
// converted at most once, in one pass.
#pragma once

#include "core/VersionObj.h"

#include <QString>

#include <array>
#include <cstdint>

class QComboBox;

class NewGui_TxtConversion : public CVersionObj {
public:
    TARNEL_VERSION(NewGui_TxtConversion, 1, 0)

    static constexpr int kLetters = 18;  // Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż
    struct Encoding {
        const char16_t* name;
        int id;
        const char* iconvName;  // null: no codec, the table's codes apply
        std::array<uint16_t, kLetters> codes;
    };
    static constexpr int kNoConversion = 0;
    static constexpr int kUnicode = 7;
    static constexpr int kUtf8 = 26;

    // The encodings in the order users see them.
    static const std::array<Encoding, 27>& Table();
    // The row of the id, or null.
    static const Encoding* Find(int id);

    // A text read one byte per character (or Unicode, id 7) in the encoding
    // from, into the encoding to; false (nothing changed) for an unknown id.
    bool ConvertText(QString& text, int from, int to) const;
    bool ConvertTextInPlace(char16_t* text, int from, int to) const;
    // Adds the encodings' names with their ids as item data.
    bool FillEncodingCombo(QComboBox& combo) const;
};
