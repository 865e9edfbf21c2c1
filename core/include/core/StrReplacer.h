// An ordered list of (placeholder, value) pairs and their substitution in
// texts. A placeholder is any text, compared exactly and case-sensitively;
// by convention a name between "$(" and ")".
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

typedef struct ua_keyval_s ua_keyval_t;

class CStrReplacer {
public:
    CStrReplacer() = default;
    CStrReplacer(const CStrReplacer&) = delete;
    CStrReplacer& operator=(const CStrReplacer&) = delete;
    virtual ~CStrReplacer();

    // Appends a pair; the same placeholder may be added more than once.
    void Add(const QString& placeholder, const QString& value);
    // Empties the list (values wiped) and frees the key-value list.
    void RemoveAll();

    // Replaces the placeholders in one pass over the text: a value is never
    // searched for placeholders again, so a value cannot pull in another
    // one. Where a placeholder was added twice, the first value wins.
    // Returns the number of pairs in the list.
    int Replace(QString& text) const;
    // The same for a file or folder name pattern: each value is cleaned
    // (CleanPathValue) before it is inserted; the pattern's own separators stay.
    int ReplaceInPath(QString& text) const;
    // Replaces every "$(AllTags)" by one "placeholder=value\n" line per pair
    // whose placeholder is listed, in the order the pairs were added (every
    // pair of a placeholder added more than once). SO-PINs and unlock codes
    // are never listed, whatever the list says.
    void ReplaceAllTags(QString& text, const QStringList& listed) const;
    // Replaces every "$(GUID)" by one new GUID text; nothing when there is
    // none or no GUID can be made.
    void ReplaceGuid(QString& text) const;

    // The pairs as a key-value list of UTF-8 texts, refilled at every call;
    // the list stays owned by the replacer (null when it cannot be made).
    ua_keyval_t* GetKeyValueList();

    int GetCount() const { return static_cast<int>(m_placeholders.size()); }

private:
    template <class Filter>
    int ReplaceWith(QString& text, const Filter& filter) const;

    std::vector<QString> m_placeholders;
    std::vector<QString> m_values;
    ua_keyval_t* m_keyValues = nullptr;
};

// True for the placeholders of SO-PINs and unlock codes (also behind a prefix).
bool IsUnlistedSecretTag(const QString& placeholder);
