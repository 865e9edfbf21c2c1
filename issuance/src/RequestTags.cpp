/*
 * Fills tag stores that text templates are expanded from. One function turns a request builder's
 * policy, publish choice, validity bounds and summary into $(CERT_...) tags, with each bound
 * written in three date forms. The other copies the tag sets of finished certificates into a
 * replacer.
 */
#include "issuance/RequestTags.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QDateTime>

namespace issuance {

namespace {

using namespace Qt::Literals::StringLiterals;

// "$(<name>)", "$(<name>_DMR)" and "$(<name>_MR)" of the bound (the date of
// date, the time of time).
void SetBoundTags(CSmartTag& tags, const QString& name, const QDateTime& date, const QDateTime& time)
{
    const QDate d = date.date();
    const QTime t = time.time();
    // For 5 March 2024 and 14:07:09 the three tags read "2024-03-05 14:07:09", "05.03.2024" and
    // "03/2024". A null date gives zeros, since the parts of a null QDate read 0.
    tags.SetTag(u"$(%1)"_s.arg(name), FormatText(u"%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                                   t.hour(), t.minute(), t.second()));
    tags.SetTag(u"$(%1_DMR)"_s.arg(name), FormatText(u"%02d.%02d.%04d", d.day(), d.month(), d.year()));
    tags.SetTag(u"$(%1_MR)"_s.arg(name), FormatText(u"%02d/%04d", d.month(), d.year()));
}

} // namespace

void AddCertRequestTags(const vocabulary::IdReqInterface& builder, CSmartTag& tags)
{
    const QChar mark = builder.m_bPublish ? QLatin1Char('x') : QLatin1Char(' ');
    tags.SetTag(u"$(CERT_POLICYNAME)"_s, builder.m_strPolicyName);
    // The text is copied into a QString first because replace() changes it in place.
    tags.SetTag(u"$(CERT_PUBLISH)"_s, QString(GetResString(IDS_CERT_PUBLISH_TAG)).replace(u"%c"_s, QString(mark)));
    tags.SetTag(u"$(CERT_PUBLISH_MARK)"_s, QString(mark));
    SetBoundTags(tags, u"CERT_FROMCERT"_s, builder.m_certFromDate, builder.m_certFromTime);
    SetBoundTags(tags, u"CERT_TOCERT"_s, builder.m_certToDate, builder.m_certToTime);
    SetBoundTags(tags, u"CERT_FROMKEY"_s, builder.m_keyFromDate, builder.m_keyFromTime);
    SetBoundTags(tags, u"CERT_TOKEY"_s, builder.m_keyToDate, builder.m_keyToTime);
    tags.SetTag(u"$(CERT_REQ)"_s, GetResString(IDS_CERT_REQ_HEADER) + builder.m_strSummary);
}

void AddCertificateTags(const std::vector<const CSmartTag*>& entries, CStrReplacer& tags)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // A lone certificate keeps its plain tag names. With two or more, each set gets its index
        // as prefix, $(Cert[0]), $(Cert[1]) and so on, so that equal names do not collide.
        if (entries.size() == 1)
            entries[i]->ExportTo(tags);
        else
            entries[i]->ExportToPrefixed(u"$(Cert[%1])"_s.arg(i), tags);
    }
}

} // namespace issuance
