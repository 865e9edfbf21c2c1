/*
 * Collects placeholder and value pairs and substitutes them in texts, or exports them as a UTF-8
 * key-value list. The two vectors run in parallel: Add extends both, and index i links a
 * placeholder to its value. $(AllTags) and $(GUID) have replacement methods of their own, which
 * the caller must invoke separately. RemoveAll wipes the values and frees the exported list.
 */
#include "core/StrReplacer.h"

#include "core/StrConv.h"
#include "core/Tools.h"
#include "SecureString.h"
#include "TagReplace.h"

#include "morva/ua_keyval.h"
#include "win/guid.h"


CStrReplacer::~CStrReplacer()
{
    RemoveAll();
}

void CStrReplacer::Add(const QString& placeholder, const QString& value)
{
    m_placeholders.push_back(placeholder);
    m_values.push_back(value);
}

void CStrReplacer::RemoveAll()
{
    for (QString& v : m_values)
        WipeString(v);
    // Swapping with an empty vector also gives up the capacity, which clear() would keep.
    std::vector<QString>().swap(m_placeholders);
    std::vector<QString>().swap(m_values);
    ua_keyval_free(&m_keyValues);
}

template <class Filter>
int CStrReplacer::ReplaceWith(QString& text, const Filter& filter) const
{
    std::vector<tag_replace::Pair> pairs;
    pairs.reserve(m_placeholders.size());
    for (size_t i = 0; i < m_placeholders.size(); ++i)
        pairs.push_back({m_placeholders[i], m_values[i]});
    tag_replace::Replace(text, pairs, nullptr, filter);
    return GetCount();
}

int CStrReplacer::Replace(QString& text) const
{
    return ReplaceWith(text, std::function<QString(QStringView)>());
}

int CStrReplacer::ReplaceInPath(QString& text) const
{
    return ReplaceWith(text, std::function<QString(QStringView)>(CleanPathValue));
}

bool IsUnlistedSecretTag(const QString& placeholder)
{
    // The closing bracket is left out and the match may lie anywhere, so $(SOPIN2) or a prefixed
    // name counts too.
    return placeholder.contains(u"$(SOPIN") || placeholder.contains(u"$(UNLOCKPASS");
}

void CStrReplacer::ReplaceAllTags(QString& text, const QStringList& listed) const
{
    static const QString kAllTags = QStringLiteral("$(AllTags)");
    if (!text.contains(kAllTags))
        return;
    QString listing;
    for (size_t i = 0; i < m_placeholders.size(); ++i) {
        const QString& p = m_placeholders[i];
        // A tag is listed only if the caller names it and it is not a secret one; even naming a
        // secret tag does not list it.
        if (!listed.contains(p) || IsUnlistedSecretTag(p))
            continue;
        listing += p + u'=' + m_values[i] + u'\n';
    }
    const tag_replace::Pair pair{kAllTags, listing};
    tag_replace::Replace(text, {&pair, 1});
    WipeString(listing);
}

void CStrReplacer::ReplaceGuid(QString& text) const
{
    static const QString kGuid = QStringLiteral("$(GUID)");
    if (!text.contains(kGuid))
        return;
    win::GUID guid;
    if (win::CoCreateGuid(&guid) != win::S_OK)
        return;
    // One identifier serves every occurrence in the text. If none can be created, the text stays
    // as it is.
    text.replace(kGuid, QString::fromStdU16String(win::UuidToString(guid)));
}

// The list stays owned by this object. Each call clears and refills the same one, so an earlier
// result shows the new contents, and RemoveAll ends its life.
ua_keyval_t* CStrReplacer::GetKeyValueList()
{
    if (!m_keyValues && ua_keyval_new_fl(&m_keyValues, __FILE__, __LINE__) != 0)
        m_keyValues = nullptr;
    ua_keyval_clear(m_keyValues);
    for (size_t i = 0; i < m_placeholders.size(); ++i) {
        CStrConv key(m_placeholders[i]);
        CStrConv value(m_values[i]);
        ua_keyval_put_str(m_keyValues, key.GetUtf8(), value.GetUtf8());
    }
    return m_keyValues;
}
