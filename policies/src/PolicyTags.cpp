/*
 * Lets the user edit a text made of tags, for uniqueness and for notices. Each function builds a
 * CTagDlg, has the tags of a profile loaded where there is one, and ends in Run, which changes the
 * text only if the dialog is accepted. The tags are loaded by calls that take no dialog, so they
 * must come before Run shows it.
 */
#include "policies/PolicyTags.h"

#include "options/TagDlg.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/X509Prof.h"

namespace policies {

namespace {

// The kind of the profile's document: a card-verifiable profile, else X.509.
bool IsCvProfile(const QString& xml)
{
    return xml.contains(QLatin1String("<cvcProfile"));
}

bool Run(options::CTagDlg& tags, QString& text)
{
    if (tags.DoModal() != QDialog::Accepted)
        return false;
    text = tags.GetText();
    return true;
}

}  // namespace

bool EditUniquenessTags(CRovDoc* doc, int profileId, bool newPolicy, QString& text, QWidget* parent)
{
    QString xml;
    // The order matters: the profile is looked up by Get only after Load has succeeded.
    const bool loaded = doc && profileId > 0
                        && vocabulary::g_RovX509Prof.Load(vocabulary::X509ProfFetch(*doc), profileId, xml)
                        && vocabulary::g_RovX509Prof.Get(profileId);
    // An existing policy can be edited without its profile; only the profile's tags are then not
    // loaded.
    if (!newPolicy) {
        options::CTagDlg tags(IDS_CP_SUBSCRIBER_UNIQUENESS_TAGS_TITLE, options::TagsUniqueness, text, -1, parent);
        if (loaded)
            options::LoadProfileSubjectTags(profileId);
        return Run(tags, text);
    }
    // A new policy needs a profile, so false comes back here before a dialog is built.
    if (!doc || profileId <= 0)
        return false;
    // An xml left empty counts as X.509.
    const bool cv = IsCvProfile(xml);
    options::CTagDlg tags(IDS_CP_UNIQUENESS_TAGS_TITLE, cv ? options::TagsUniquenessCv : options::TagsUniqueness, text,
                          -1, parent);
    options::ClearClientTags();
    if (cv)
        options::AddClientTag(QStringLiteral("$(subject/commonName)"), QStringLiteral("commonName"));
    else if (loaded)
        options::LoadProfileSubjectTags(profileId);
    return Run(tags, text);
}

bool EditNoticeTags(CRovDoc* doc, int clientProfileId, uint32_t title, QString& text, QWidget* parent)
{
    options::CTagDlg tags(title, options::TagsNotification, text, -1, parent);
    if (doc && clientProfileId > 0)
        options::LoadClientTags(*doc, clientProfileId);
    return Run(tags, text);
}

}  // namespace policies
