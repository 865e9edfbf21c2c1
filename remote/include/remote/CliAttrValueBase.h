// The attribute values of a subscriber (or a token request) together with
// the attribute definitions of its subscriber profile. The records that
// carry attribute values load the values text and the five binary values;
// Reload turns them into one value per attribute position.
#pragma once

#include "core/DynBuff.h"
#include "core/TypedValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace remote {

// One attribute of a subscriber profile as the server lists it.
struct SubscriberAttr {
    int id = 0;
    int dataType = 0; // 1 text ... 9 picture, 10 binary file
    int column = 0;   // storage column; 101 to 105 for the binary types
    QString label, description, tag, ldapClass, ldapAttribute, rule, dictionary;
    bool required = false, exportAllowed = false, portalAllowed = false;
    int position = 0; // place in the profile, from 0
    bool inDisplayName = false;
    bool inUniqueness = false;
};

// What the records need of a subscriber profile; the session's profile cache
// hands them out.
class ISubscriberProfile {
public:
    virtual ~ISubscriberProfile() = default;
    virtual int GetId() const = 0;
    virtual QString GetName() const = 0;
    // One slot per announced attribute in list order; null where the list
    // filled none.
    virtual std::span<const SubscriberAttr* const> GetAttrs() const = 0;
};

inline constexpr int kFirstBinaryColumn = 101;
inline constexpr int kBinaryColumns = 5;
inline constexpr bool IsBinaryType(int dataType) { return dataType == 9 || dataType == 10; }
// The message refusing a text value of the attribute (TypedValueRefusal by
// its type: type 3 is the multi-line text, every other type one line; the
// attribute named by its label); nothing when it may be sent. Every check of
// a subscriber's values, typed or imported, is this one.
std::optional<QString> AttrValueRefusal(const SubscriberAttr& attr, QStringView value);

// The choices of a list attribute: the dictionary's first character
// separates the options after it; empty options are skipped.
QStringList DictionaryChoices(const QString& dictionary);

} // namespace remote

class CliAttrValueBase {
public:
    // The value of one attribute position.
    struct Value {
        const remote::SubscriberAttr* attr = nullptr;
        bool binary = false;
        std::optional<QString> text; // nothing for "NULL"
        QByteArray bytes;            // of a binary value
        bool HasData() const { return binary ? !bytes.isEmpty() : text.has_value(); }
    };

    virtual ~CliAttrValueBase() = default;

    // A null profile leaves the stored one.
    void SetProfile(std::shared_ptr<const remote::ISubscriberProfile> profile);
    const remote::ISubscriberProfile* GetProfile() const { return m_profile.get(); }

    // Whether a value array was made (by a reload with a profile).
    bool HasValues() const { return m_hasValues; }
    // The value of a position; null when the attribute has none.
    const Value* GetValue(int position) const;
    // Puts a value at the position of the attribute with that storage column;
    // nothing without a profile, such an attribute or a value array.
    void SetValue(int column, std::optional<QString> text);
    void SetBinaryValue(int column, QByteArray bytes);
    // Forgets every value (the array stays when there was one).
    void ClearValues();

    // One text per attribute position for a list column: the value text, for
    // the binary types "rozmiar: %d" or "brak"; nothing where a position has
    // no value (its row stays as it is).
    std::vector<std::optional<QString>> ValueColumn() const;

    // Pictures (data type 9), scanned in position order. The count is -1
    // without profile or values; the first picture's bytes (empty when it
    // has none), its byte count (-1 when there is no picture) and label.
    int CountPictures() const;
    QByteArray GetFirstPictureData() const;
    int GetFirstPictureSize() const;
    QString GetFirstPictureLabel() const;
    // The same for the picture of a storage column; GetTagByKey gives its tag.
    QByteArray GetValueByKey(int column) const;
    int GetSizeByKey(int column) const;
    QString GetNameByKey(int column) const;
    QString GetTagByKey(int column) const;
    // The base64 text of the picture of storage column 101 to 105 (empty
    // until EncodeBinaries); null when the profile has no picture there.
    const QByteArray* GetBase64ByKey(int column) const;
    // Turns the pictures into base64 once; false without profile or values.
    bool EncodeBinaries();

protected:
    // Makes one empty value per attribute of the profile and reads the values
    // text (records of storage column, U+001F and value, separated by U+001E)
    // and then the binary values of columns 101 to 105. A malformed record
    // ends the reading; the values read before it stay. False then.
    bool ReloadFrom(const char16_t* valuesText, const std::array<QByteArray, remote::kBinaryColumns>& binaries);
    // The same with the binary values from the record's buffers (binaryOf:
    // storage column to buffer, null for none).
    template <class BinaryOf>
    bool ReloadFromBuffers(const char16_t* valuesText, BinaryOf&& binaryOf)
    {
        std::array<QByteArray, remote::kBinaryColumns> values;
        for (int i = 0; i < remote::kBinaryColumns; ++i)
            if (const CDynBuff* b = binaryOf(remote::kFirstBinaryColumn + i); b && b->GetSize() > 0)
                values[i] = QByteArray(reinterpret_cast<const char*>(b->GetData()), b->GetSize());
        return ReloadFrom(valuesText, values);
    }

private:
    Value* ValueOfColumn(int column);
    // The first picture value, of any column (-1) or of that column.
    const Value* Picture(int column) const;

    std::shared_ptr<const remote::ISubscriberProfile> m_profile;
    std::vector<std::optional<Value>> m_values;
    bool m_hasValues = false;
    bool m_encoded = false;
    std::array<QByteArray, remote::kBinaryColumns> m_base64;
};
