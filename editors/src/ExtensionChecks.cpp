/*
 * Decides whether the records behind the extension dialogs can be accepted, and derives short
 * texts from them for display. A check returns nothing when the record passes, or a Refusal that
 * pairs a message with the id of the control at fault; it stops at the first problem and shows
 * nothing itself. CheckSki and CheckDer also tidy the value they are given by reference, so the
 * caller's string can change even when the check refuses it.
 */
#include "editors/ExtensionChecks.h"

#include "editors/ElementRecords.h"

#include "core/Format.h"
#include "vocabulary/ValueRules.h"
#include "resources/string_ids.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace editors {

using namespace vocabulary;

namespace {

// Control identifiers of the general-name editors.
enum : int {
    kKindCombo = 4401,
    kNameAssignerEdit = 4406,
    kNameAssignerCharset = 4407,
    kPartyNameEdit = 4409,
    kPartyNameCharset = 4410,
    kValueEdit = 4411,
    kValue2Edit = 4414,
    kValue3Edit = 22866
};

// A text passed in, such as one already formatted with the wrong value, replaces the plain
// resource string of message.
Refusal Refuse(uint32_t message, int control, QString text = {})
{
    return {text.isEmpty() ? GetResString(message) : text, control};
}

bool IsKind(const QString& kind, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (kind == QLatin1String(n))
            return true;
    return false;
}

bool IsHexChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

// Gives the X.509 context tag of a name kind, for example 7 for iPAddress. Tag 3, x400Address, has
// no entry, so that kind gives -1 like an unknown one.
int32_t GeneralNameTag(const QString& kind)
{
    static const std::pair<const char*, int32_t> tags[] = {{"otherName", 0},    {"rfc822Name", 1},
                                                           {"dNSName", 2},      {"directoryName", 4},
                                                           {"ediPartyName", 5}, {"uniformResourceIdentifier", 6},
                                                           {"iPAddress", 7},    {"registeredID", 8}};
    for (const auto& [name, tag] : tags)
        if (kind == QLatin1String(name))
            return tag;
    return -1;
}

// Joins the flag words with a comma. lockedByRule only changes the wording of the editable flag,
// so it has no effect when editable is not 1.
QString GetFlagsText(const CExtDlgGN_DATA& gn, bool lockedByRule)
{
    QString text;
    if (gn.editable == 1)
        text = GetResString(lockedByRule ? IDS_GN_EDIT_LOCKED : IDS_GN_EDITABLE);
    if (gn.required == 1) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += GetResString(IDS_GN_REQUIRED);
    }
    return text;
}

// Tells whether the parts that the chosen kind needs are still empty. An unknown kind counts as
// not missing, while an unknown otherName form counts as missing.
bool IsValueMissing(const CExtDlgGN_DATA& gn)
{
    const QString& kind = gn.kindName;
    if (IsKind(kind, {"rfc822Name", "dNSName", "uniformResourceIdentifier", "iPAddress", "registeredID"}))
        return gn.value.isEmpty();
    // One RDN with a default value is enough; an absent list and an empty one both count as
    // missing.
    if (kind == QLatin1String("directoryName")) {
        if (gn.directoryName)
            for (const CDlgRDN_DATA& rdn : *gn.directoryName)
                if (!rdn.defaultValue.isEmpty())
                    return false;
        return true;
    }
    if (kind == QLatin1String("otherName")) {
        switch (gn.otherNameForm) {
        case 0:
        case 1: return gn.value.isEmpty();
        case 2: return gn.value.isEmpty() || gn.secondValue.isEmpty();
        case 3: return gn.value.isEmpty() || gn.secondValue.isEmpty() || gn.derValue.isEmpty();
        default: return true;
        }
    }
    // The assigner matters only while its flag is 1, whereas the party name is needed either way.
    if (kind == QLatin1String("ediPartyName"))
        return (gn.nameAssignerPresent == 1 && gn.nameAssigner.isEmpty()) || gn.partyName.isEmpty();
    return false;
}

// True for names held entirely in the value field. Forms 2 and 3 of otherName also use
// secondValue, so they are left out.
bool HasSingleValue(const CExtDlgGN_DATA& gn)
{
    if (IsKind(gn.kindName, {"rfc822Name", "dNSName", "uniformResourceIdentifier", "iPAddress", "registeredID"}))
        return true;
    return gn.kindName == QLatin1String("otherName") && (gn.otherNameForm == 0 || gn.otherNameForm == 1);
}

QString GetOtherNameForm(const CExtDlgGN_DATA& gn)
{
    static const char* const forms[] = {"principalName", "ntdsReplicationGUID", "permanentIdentifier", "DER"};
    // The range test guards the index into forms; a form outside 0 to 3 gives an empty text.
    if (gn.kindName == QLatin1String("otherName"))
        return gn.otherNameForm >= 0 && gn.otherNameForm < 4 ? QLatin1String(forms[gn.otherNameForm]) : QString();
    if (gn.kindName == QLatin1String("ediPartyName"))
        return gn.nameAssignerPresent == 1 ? QStringLiteral("nameAssigner") : QStringLiteral("partyName");
    return gn.kindName;
}

QString GetCharsetText(const CExtDlgGN_DATA& gn)
{
    const QString& kind = gn.kindName;
    if (IsKind(kind, {"rfc822Name", "dNSName", "uniformResourceIdentifier"}))
        return QStringLiteral("ia5");
    if (kind == QLatin1String("otherName"))
        return gn.otherNameForm == 0 || gn.otherNameForm == 2 ? QStringLiteral("utf8") : QString();
    // The two-argument arg fills both places in one pass, assigner charset first, so the first
    // charset is not searched for further place markers.
    if (kind == QLatin1String("ediPartyName"))
        return QStringLiteral("%1, %2").arg(gn.nameAssignerCharset, gn.partyNameCharset);
    return {};
}

std::optional<Refusal> CheckGeneralNameRule(const CExtDlgGN_DATA& gn)
{
    // Refuses an empty field only when it is required and nobody could fill it in, because it is
    // hidden or not editable. With required 1, hidden 0 and editable 1, an empty field passes,
    // since it can still be typed in.
    auto presence = [&](const QString& field, int control) -> std::optional<Refusal> {
        if (gn.required == 1 && gn.hidden == 1 && field.isEmpty())
            return Refuse(IDS_GN_REQUIRED_HIDDEN_EMPTY, control);
        if (gn.required == 1 && gn.editable != 1 && field.isEmpty())
            return Refuse(IDS_GN_REQUIRED_LOCKED_EMPTY, control);
        return std::nullopt;
    };
    const QString& kind = gn.kindName;
    if (kind.isEmpty())
        return Refuse(IDS_GN_NO_KIND_CHOSEN, kKindCombo);
    // The RDN list is not looked at here, so a directory name passes even with no RDNs.
    if (kind == QLatin1String("directoryName"))
        return std::nullopt;
    if (IsKind(kind, {"rfc822Name", "dNSName", "uniformResourceIdentifier", "registeredID"}))
        return presence(gn.value, kValueEdit);
    if (kind == QLatin1String("iPAddress")) {
        // Runs before the address test so that a required but locked empty field gets its own
        // message instead of the one about a bad address.
        if (auto r = presence(gn.value, kValueEdit))
            return r;
        if (!CanonicalIpAddress(gn.value))
            return Refuse(IDS_GN_BAD_IP, kValueEdit, FormatRes(IDS_GN_BAD_IP, gn.value));
        return std::nullopt;
    }
    if (kind == QLatin1String("ediPartyName")) {
        if (gn.nameAssignerPresent == 1) {
            if (auto r = presence(gn.nameAssigner, kNameAssignerEdit))
                return r;
            // The charset must be chosen even where presence has just accepted an empty assigner
            // text.
            if (gn.nameAssignerCharset.isEmpty())
                return Refuse(IDS_GN_NO_KIND, kNameAssignerCharset);
        }
        if (auto r = presence(gn.partyName, kPartyNameEdit))
            return r;
        if (gn.partyNameCharset.isEmpty())
            return Refuse(IDS_GN_NO_KIND, kPartyNameCharset);
        return std::nullopt;
    }
    if (kind == QLatin1String("otherName")) {
        switch (gn.otherNameForm) {
        case 0:
        case 1: return presence(gn.value, kValueEdit);
        case 2:
            if (auto r = presence(gn.value, kValueEdit))
                return r;
            return presence(gn.secondValue, kValue2Edit);
        case 3:
            if (auto r = presence(gn.value, kValueEdit))
                return r;
            if (auto r = presence(gn.secondValue, kValue2Edit))
                return r;
            return presence(gn.derValue, kValue3Edit);
        default: return std::nullopt;
        }
    }
    return Refuse(IDS_GN_UNKNOWN_KIND, kKindCombo);
}

// Kind 0 is a CPS URI and kind 1 a user notice; other values mean that no kind was chosen. The
// notice reference and the explicit text are each checked only when their flag is 1, so a notice
// with both flags off passes.
std::optional<Refusal> CheckPolicyQualifier(const CExtDlgCPQU_DATA& q)
{
    if (q.kind == 0) {
        if (q.cpsUri.isEmpty())
            return Refuse(IDS_CP_NO_CPS_URI, 3403);
        return std::nullopt;
    }
    if (q.kind != 1)
        return Refuse(IDS_CP_NO_QUALIFIER_KIND, 3401);
    if (q.hasNoticeRef == 1) {
        if (q.organization.isEmpty())
            return Refuse(IDS_CP_NO_ORGANIZATION, 3406);
        if (q.organizationCharset.isEmpty())
            return Refuse(IDS_CP_NO_ORGANIZATION_CHARSET, 3406);
        if (q.noticeNumbers.empty())
            return Refuse(IDS_CP_NO_NOTICE_NUMBERS, 3408);
    }
    if (q.hasExplicitText == 1) {
        if (q.explicitText.isEmpty())
            return Refuse(IDS_CP_NO_EXPLICIT_TEXT, 3414);
        if (q.explicitTextCharset.isEmpty())
            return Refuse(IDS_CP_NO_EXPLICIT_TEXT_CHARSET, 3415);
    }
    return std::nullopt;
}

QString QualifierKindText(const CExtDlgCPQU_DATA& q)
{
    return q.kind == 0 ? QStringLiteral("cPSuri") : q.kind == 1 ? QStringLiteral("userNotice") : QString();
}

// Goes by which notice texts are filled, not by the flags, so an organization O and a text T give
// "O,T", and either one alone appears without a comma.
QString QualifierDescription(const CExtDlgCPQU_DATA& q)
{
    if (q.kind == 0)
        return q.cpsUri;
    QStringList parts;
    if (!q.organization.isEmpty())
        parts << q.organization;
    if (!q.explicitText.isEmpty())
        parts << q.explicitText;
    return parts.join(QLatin1Char(','));
}

QString PolicyDescription(const CExtDlgCPPI_DATA& pi)
{
    QStringList kinds;
    for (const CExtDlgCPQU_DATA& q : pi.qualifiers)
        kinds << QualifierKindText(q);
    return kinds.join(QLatin1Char(','));
}

// Empty text passes because the path length is optional; BcXml then writes no constraint.
// Otherwise the text must be a whole number from 0 to 100.
std::optional<Refusal> CheckPathLength(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok && n >= 0 && n <= 100)
        return std::nullopt;
    // The message takes a 32-bit number, so large input is clamped: 101 is shown as 101,
    // 5000000000 as 2147483647, and text that is no number as 0.
    const int32_t shown = ok ? int32_t(std::clamp<qlonglong>(n, INT32_MIN, INT32_MAX)) : 0;
    return Refuse(IDS_VALUE_OUT_OF_RANGE, 3002, FormatRes(IDS_VALUE_OUT_OF_RANGE, shown, 0, 100));
}

// Two digits make one byte, so "0a1" fails for its odd length. Empty text is not a hex string
// either.
bool IsHexString(const QString& text)
{
    if (text.isEmpty() || text.size() % 2)
        return false;
    for (QChar c : text)
        if (!IsHexChar(c))
            return false;
    return true;
}

std::optional<Refusal> CheckSki(const QString& method, QString& value, bool removeLineEnds)
{
    if (method.isEmpty())
        return Refuse(IDS_SKI_NO_METHOD, 21076);
    // Only this method uses the typed value; with another method the value is neither checked nor
    // changed.
    if (method != QLatin1String("hex string"))
        return std::nullopt;
    // Has to come before the tests below: a line break left in the value is no hex digit and would
    // make IsHexString fail.
    if (removeLineEnds)
        value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (value.isEmpty())
        return Refuse(IDS_SKI_NO_HEX, 22638);
    if (!IsHexString(value))
        return Refuse(IDS_HEX_EVEN, 22638);
    return std::nullopt;
}

// Writes each character's code as hex padded to at least two digits, so "A" becomes 41 and a tab
// 09. Line breaks are copied unchanged, which keeps the layout of the text.
QString ConvertToHex(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r')
            out += c;
        else
            out += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Looks at the characters and the two ends only: "1.3" passes, ".1" and "1." do not, and a single
// number passes too.
bool IsPurposeOid(const QString& oid)
{
    if (oid.isEmpty() || oid.front() == u'.' || oid.back() == u'.')
        return false;
    for (QChar c : oid)
        if (c != u'.' && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

std::optional<Refusal> CheckDer(const QString& name, const QString& oid, QString& value)
{
    if (name.isEmpty())
        return Refuse(IDS_DER_NO_NAME, 22319);
    if (oid.isEmpty())
        return Refuse(IDS_DER_NO_OID, 22320);
    if (!IsDottedOid(oid))
        return Refuse(IDS_CLEARANCE_BAD_POLICY, 22320);
    if (value.isEmpty())
        return Refuse(IDS_DER_NO_DATA, 21172);
    // Done after the test for empty data, so input made only of blanks and line breaks is refused
    // by the hex test below, which rejects empty text.
    value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    if (!IsHexString(value))
        return Refuse(IDS_HEX_EVEN, 21172);
    // Comes last so that IsDerHex is given only complete pairs of hex digits.
    if (!vocabulary::IsDerHex(value))
        return Refuse(kMsgDerNotOneElement, 21172);
    return std::nullopt;
}

}  // namespace editors
