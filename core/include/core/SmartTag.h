// The store of placeholder values an operation gathers while it runs. The
// first value given for a placeholder wins. Because most outputs are RTF
// documents, values are escaped for RTF as they are stored, unless the
// owner switched escaping off for a plain-text output.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <map>

class CStrReplacer;

// A text made safe for RTF: "\", "{" and "}" get a backslash in front; a
// character of the Windows-1250 code page above ASCII becomes the
// hexadecimal escape of its byte (\'b9 for "ą"), any other non-ASCII
// character a Unicode escape (\u8364? for "€").
QString EscapeRtf(QStringView text);

class CSmartTag {
public:
    struct Tag {
        QString name;
        QString value;
    };

    CSmartTag() = default;
    CSmartTag(const CSmartTag&) = delete;
    CSmartTag& operator=(const CSmartTag&) = delete;
    virtual ~CSmartTag();

    // Stores the value (escaped when the escape flag is set) unless the name
    // is present already; false then.
    bool SetTag(const QString& name, const QString& value);
    // The same for a name made at run time.
    bool SetTagOwned(QString name, const QString& value);
    // Affects only values stored afterwards; survives RemoveAll.
    void SetRtfEscape(bool escape) { m_rtfEscape = escape; }
    bool GetRtfEscape() const { return m_rtfEscape; }
    // Empties the store (values wiped); a running iteration must be restarted.
    void RemoveAll();

    void ResetIterator();
    // The next entry of the iteration, null after the last; the order is not
    // defined. The entry stays valid until the next call.
    const Tag* GetNextTag();

    // Adds every entry to the replacer; true.
    bool ExportTo(CStrReplacer& replacer) const;
    // The same with the prefix in front of each name.
    bool ExportToPrefixed(const QString& prefix, CStrReplacer& replacer) const;
    // Sets every entry of the other store here (present names keep their
    // values). A value is stored as given to the other store and escaped by
    // this store's flag, so it is never escaped twice nor kept escaped in a
    // plain-text store. True.
    bool CopyFrom(const CSmartTag& other);

    // "$(TokenValidFrom)" and "$(TokenValidTo)" as dd.mm.yyyy,
    // "$(TokenValidFromMR)" and "$(TokenValidToMR)" as mm/yyyy.
    void SetTokenValidityTags(const QDate& validFrom, const QDate& validTo);

    // Visits every entry as (name, stored value).
    template <class F>
    void ForEach(F&& visit) const
    {
        for (const auto& [name, entry] : m_tags)
            visit(name, entry.value);
    }

private:
    struct Entry {
        QString value;  // as stored: escaped when the flag was set
        QString given;  // as given
    };

    std::map<QString, Entry> m_tags;
    std::map<QString, Entry>::const_iterator m_next = m_tags.end();
    bool m_iterating = false;
    Tag m_current;
    bool m_rtfEscape = true;
};
