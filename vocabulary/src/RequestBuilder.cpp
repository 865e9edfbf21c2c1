// The request-content builder: item checks, the library objects of the
// items, the request's subject and extensions, and the printout tags.
#include "vocabulary/IdReqInterface.h"

#include "core/Format.h"
#include "core/ReportSink.h"
#include "core/RovException.h"
#include "core/StrReplacer.h"
#include "kyp/errors.h"
#include "kyp/oid.h"
#include "resources/string_ids.h"

namespace vocabulary {

namespace {

// Takes the day from the first argument and the clock time from the second; the other half of each
// is ignored. A date of 2024-03-05 and a time of 14:07:09 give "2024-03-05 14:07:09".
QString DateTimeText(const QDateTime& date, const QDateTime& time)
{
    return QStringLiteral("%1 %2").arg(date.date().toString(QStringLiteral("yyyy-MM-dd")),
                                       time.time().toString(QStringLiteral("HH:mm:ss")));
}

QString DmrText(const QDateTime& date)
{
    return date.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString MrText(const QDateTime& date)
{
    return date.date().toString(QStringLiteral("MM/yyyy"));
}

// The statement of the subject's signature type as its enumerated value.
QcStmtsPtr SignatureTypeStatement(const QString& type)
{
    static const QStringList kTypes = {QStringLiteral("inPerson"), QStringLiteral("qualifiedAgent"),
                                       QStringLiteral("organsMember"), QStringLiteral("organOfGovernment")};
    // The list position plus one: "inPerson" gives 1 and "organOfGovernment" gives 4, so the order
    // of the list is part of the encoding.
    const long value = kTypes.indexOf(type) + 1;  // 0 for any other text
    asn1_str_t* num = nullptr;
    qcstmt_t* stmt = nullptr;
    qcstmts_t* list = nullptr;
    if (asn1_int_new_long(&num, KYP_ASN1_ENUMERATED, value) != 0)
        return nullptr;
    // Each new object gets a holder at once, so any early return frees it. A holder is released
    // only after the call that hands its object to a parent has succeeded; releasing earlier would
    // leak on failure, releasing never would free the object twice.
    Asn1Ptr heldNum(num);
    if (qcstmt_new(&stmt, KYP_OID_QC_SIGNATURE_TYPE) != 0)
        return nullptr;
    KypPtr<qcstmt_t, qcstmt_free> heldStmt(stmt);
    if (qcstmt_set_value_obj(stmt, KYP_OID_QC_SIGNATURE_TYPE, num) != 0)
        return nullptr;
    heldNum.release();
    if (qcstmts_new(&list) != 0)
        return nullptr;
    QcStmtsPtr statements(list);
    if (qcstmts_add_stmt(list, stmt) != 0)
        return nullptr;
    heldStmt.release();
    return statements;
}

// Callers may pass no report; the line is then dropped and the return code alone carries the
// failure.
void Report(IReportSink* report, const QString& line)
{
    if (report)
        report->AddLine(IReportSink::kFailure, line, false, true);
}

// Tells which general names may be filled from a template: mail addresses, other names of form 0
// (written as principalName in the profile XML) and, on request, DNS names and URIs.
bool IsTemplateName(const CExtDlgGN_DATA& gn, bool withDnsAndUri)
{
    if (gn.kindName == QLatin1String("rfc822Name"))
        return true;
    if (gn.kindName == QLatin1String("otherName"))
        return gn.otherNameForm == 0;
    return withDnsAndUri &&
           (gn.kindName == QLatin1String("dNSName") || gn.kindName == QLatin1String("uniformResourceIdentifier"));
}

} // namespace

// Runs the same validation as CheckItems for one item but throws the texts away. Items that are
// neither RDNs nor general names always pass.
bool IdReqInterface::ItemPasses(const ReqItem& item) const
{
    QString text, value;
    if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value))
        return rdn->Validate(text, value);
    if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value))
        return gn->AppendRtf(text);
    return true;
}

// Works in two passes. The first validates the items and, with summarize set, collects the printed
// rows and the tags; the second builds the library objects that the Build functions consume later.
// Either pass stops at the first failure, with row naming the item, so building never starts on a
// request with an invalid item.
bool IdReqInterface::CheckItems(QString& text, int& row, QString& message, bool summarize)
{
    m_tags.RemoveAll();
    // Rows of earlier checks never pile up in the printed request.
    m_strSummary.clear();
    for (const ReqItem& item : m_items) {
        // Set before anything can fail, so that the caller can point at the offending row.
        row = item.row;
        text.clear();
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            QString value;
            if (!rdn->Validate(text, value)) {
                message = text;
                return false;
            }
            if (summarize) {
                m_strSummary += text;
                // Every value is escaped, the commonName too: it is outside input.
                m_tags.SetTagOwned(QStringLiteral("$(subject/%1)").arg(rdn->attributeName), value);
            }
        } else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            // Unlike the RDN branch, this one leaves message alone; the caller gets the row and
            // whatever AppendRtf put into text.
            if (!gn->AppendRtf(text))
                return false;
            if (summarize) {
                m_strSummary += text;
                m_tags.SetTagOwned(QStringLiteral("$(subjectAltName/%1)").arg(gn->GetTypeText()), gn->GetValueText());
            }
        } else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
            if (!sda->GetSummaryLine(text))
                return false;
            if (summarize)
                m_strSummary += text;
        } else if (const auto* qc = std::get_if<QString>(&item.value)) {
            if (summarize) {
                // The value goes straight into RTF text, so it is escaped here, before it joins
                // the summary.
                text = QStringLiteral("QcStatement \\tab SubjectSignatureType \\tab %1 \\par\n").arg(EscapeRtf(*qc));
                m_strSummary += text;
            }
        } else if (const auto* ext = std::get_if<std::unique_ptr<CExtDlgBase_DATA>>(&item.value)) {
            if (summarize && *ext) {
                text = QStringLiteral("Extension \\tab %1 \\tab %2 \\par\n")
                           .arg(EscapeRtf((*ext)->GetTitle()), EscapeRtf((*ext)->GetValueText()));
                m_strSummary += text;
            }
        }
    }

    // Objects of an earlier check are dropped first; otherwise a second run would add them to the
    // request twice.
    FreeItems();
    for (size_t j = 0; j < m_items.size(); ++j) {
        const ReqItem& item = m_items[j];
        row = item.row;
        if (const auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            // An empty RDN is valid if it got past the first pass, but adds nothing to the
            // subject. Positions in m_rdnValues can therefore differ from item positions: if the
            // second of three RDN items is empty, the third is stored at index 1, while the
            // messages here still use its item index 2.
            if (rdn->defaultValue.isEmpty())
                continue;
            TypeValPtr tv = rdn->ToTypeVal();
            if (!tv) {
                message = FormatRes(IDS_REQ_RDN_BUILD, int(j), rdn->label, rdn->attributeName);
                return false;
            }
            m_rdnValues.push_back(std::move(tv));
        } else if (const auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            if (gn->IsEmpty())
                continue;
            GnamePtr g = gn->ToGname();
            if (!g) {
                text = gn->GetValueText();
                message = FormatRes(IDS_REQ_GN_BUILD, int(j), gn->label, gn->kindName);
                return false;
            }
            m_generalNames.push_back(std::move(g));
        } else if (const auto* sda = std::get_if<CDlgSdA_DATA>(&item.value)) {
            if (sda->IsValueEmpty())
                continue;
            AttribPtr a = sda->ToAttrib();
            if (!a) {
                text = sda->GetValueText();
                message = FormatRes(IDS_REQ_SDA_BUILD, int(j), sda->attributeName);
                return false;
            }
            m_attributes.push_back(std::move(a));
        } else if (const auto* qc = std::get_if<QString>(&item.value)) {
            // There is no empty test as for the other kinds: a text outside the known list is
            // still built, with the value 0.
            QcStmtsPtr q = SignatureTypeStatement(*qc);
            if (!q) {
                text = QStringLiteral("Qcs: ");
                message = FormatRes(IDS_REQ_QCS_BUILD, int(j), *qc);
                return false;
            }
            m_qcStatements.push_back(std::move(q));
        } else if (const auto* ext = std::get_if<std::unique_ptr<CExtDlgBase_DATA>>(&item.value)) {
            // The request carries only the DER extensions of the policy.
            const auto* der = *ext ? dynamic_cast<const CExtDlgDER_DATA*>(ext->get()) : nullptr;
            // Other extension kinds appear in the summary of the first pass but yield no object
            // here.
            if (!der)
                continue;
            ExtensionPtr e = der->BuildExtension();
            if (!e) {
                text = QStringLiteral("DER");
                message = FormatRes(IDS_REQ_EXT_BUILD, int(j));
                return false;
            }
            m_extensions.push_back(std::move(e));
        }
    }
    return true;
}

// Frees the built library objects only; the items they came from stay, so CheckItems can build
// them again.
void IdReqInterface::FreeItems()
{
    m_rdnValues.clear();
    m_generalNames.clear();
    m_attributes.clear();
    m_qcStatements.clear();
    m_extensions.clear();
}

// The activity, modify and template lists go together with the items, because they are matched by
// index.
void IdReqInterface::Clear()
{
    m_items.clear();
    m_activity.clear();
    m_modify.clear();
    m_templates.clear();
    FreeItems();
}

// Puts the expanded template text into each active, visible and editable item that takes one, and
// returns whether the items with a row passed their check. With rows given, it also updates the
// list display. An active item without a template gets an empty value.
bool IdReqInterface::FillFromTemplates(const CStrReplacer& subscriberTags, IReqItemRows* rows, int* counter)
{
    // The list form fills dNSName and URI items too.
    const bool withDnsAndUri = rows != nullptr;
    bool allValid = true;
    for (size_t i = 0; i < m_items.size(); ++i) {
        ReqItem& item = m_items[i];
        // The lists run parallel to m_items but may be shorter: an item past the end of m_activity
        // counts as inactive, one past the end of m_templates has an empty template.
        const bool active = i < m_activity.size() && m_activity[i] == 1;
        if (!active)
            continue;
        QString value = i < m_templates.size() ? m_templates[i] : QString();
        subscriberTags.Replace(value);
        if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            if (rdn->hidden == 1 || rdn->editable == 0)
                continue;
            rdn->defaultValue = value;
        } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            if (gn->hidden == 1 || gn->editable == 0 || !IsTemplateName(*gn, withDnsAndUri))
                continue;
            gn->value = value;
        } else {
            continue;
        }
        // Counts filled items, including those without a row that are skipped just below.
        if (counter)
            ++*counter;
        // A row of -1 means that the item is not in the list, so it is neither checked nor able to
        // spoil the result.
        if (item.row == -1)
            continue;
        // The check runs before the result is combined, so every listed row gets its own verdict
        // even after an earlier one failed.
        const bool passes = ItemPasses(item);
        allValid = passes && allValid;
        if (rows) {
            rows->SetValueText(item.row, value);
            // Image 0 marks a value that passed, image 1 one that did not.
            rows->SetRowImage(item.row, passes ? 0 : 1);
        }
    }
    return allValid;
}

// The form without a list: DNS names and URIs are left alone, and the return value is the number
// of all items, not of those filled.
int IdReqInterface::AddSubjectAltNamesAndCheck(const CStrReplacer& subscriberTags, bool& allValid)
{
    allValid = FillFromTemplates(subscriberTags, nullptr, nullptr);
    return int(m_items.size());
}

void IdReqInterface::AddSubjectAltNames(const CStrReplacer& subscriberTags, IReqItemRows& rows, int& counter)
{
    FillFromTemplates(subscriberTags, &rows, &counter);
}

// Replaces the card and token tags inside the current values of visible, editable items, rather
// than starting from the templates. A null serial leaves its tag in the text, so it can be filled
// by a later call; an empty serial removes the tag. Returns the number of all items.
int IdReqInterface::SetCardNames(const QString* cardSn, const QString* visualSn, const QString* mifareSn,
                                 const QString* tokenSn, bool& allValid)
{
    allValid = true;
    const std::pair<QString, const QString*> names[] = {{QStringLiteral("$(PersoCSN)"), cardSn},
                                                        {QStringLiteral("$(PersoVisualCSN)"), visualSn},
                                                        {QStringLiteral("$(PersoMifareCSN)"), mifareSn},
                                                        {QStringLiteral("$(TokenCSN)"), tokenSn}};
    for (size_t i = 0; i < m_items.size(); ++i) {
        ReqItem& item = m_items[i];
        QString* target = nullptr;
        if (auto* rdn = std::get_if<CDlgRDN_DATA>(&item.value)) {
            if (rdn->hidden != 1 && rdn->editable != 0)
                target = &rdn->defaultValue;
        } else if (auto* gn = std::get_if<CExtDlgGN_DATA>(&item.value)) {
            if (gn->hidden != 1 && gn->editable != 0 && IsTemplateName(*gn, false))
                target = &gn->value;
        }
        // No target means an item kind, a hidden or locked item, or a name kind that takes no
        // template text.
        if (!target)
            continue;
        QString value = *target;
        for (const auto& [tag, text] : names)
            if (text)
                value.replace(tag, *text);
        const bool active = i < m_activity.size() && m_activity[i] == 1;
        // An inactive item whose value is empty is passed over, so an unused optional field cannot
        // turn allValid false. An active one is still checked, and so is an inactive one with a
        // value.
        if (value.isEmpty() && !active)
            continue;
        *target = value;
        if (item.row != -1)
            allValid = ItemPasses(item) && allValid;
    }
    return int(m_items.size());
}

// Adds the subject's RDNs to the given name, creating it if the caller has none, and returns 0 or
// the library's error code. CheckItems must have run first, except for profile kind 2. After an
// error the subject may hold the RDNs added so far.
int IdReqInterface::BuildSubject(DistnamePtr& subject, IReportSink* report)
{
    if (!subject) {
        distname_t* dn = nullptr;
        if (int rc = distname_new(&dn); rc != 0)
            return rc;
        subject.reset(dn);
    }
    // Wraps one attribute in an RDN of its own and appends that to the subject. Ownership moves up
    // in steps: the RDN owns the value after rdn_add_attr, and the subject owns the RDN after
    // distname_add_rdn. Each holder lets go only once its step has succeeded.
    auto addOne = [&](TypeValPtr& tv, int index) {
        rdn_t* raw = nullptr;
        if (int rc = rdn_new(&raw); rc != 0)
            return rc;
        RdnPtr rdn(raw);
        if (int rc = rdn_add_attr(rdn.get(), tv.get()); rc != 0)
            return rc;
        tv.release();
        if (int rc = distname_add_rdn(subject.get(), rdn.get()); rc != 0) {
            // The index is that of the stored value; the single common name passes -1 and so gets
            // no report line.
            if (index >= 0)
                Report(report, FormatRes(IDS_REQ_SUBJECT_NOT_ADDED, index, uint32_t(rc)));
            return rc;
        }
        rdn.release();
        return 0;
    };
    // This kind takes its subject from one common name alone; the collected RDN values are not
    // used.
    if (m_iProfileKind == 2) {
        const QByteArray cn = m_strCvcCommonName.toUtf8();
        typeval_t* raw = nullptr;
        if (int rc = typeval_new_str(&raw, KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, cn.constData(), int(cn.size()));
            rc != 0)
            return rc;
        TypeValPtr tv(raw);
        return addOne(tv, -1);
    }
    for (size_t i = 0; i < m_rdnValues.size(); ++i) {
        // A value that was handed over leaves a null slot, so a repeated call does not add it
        // again.
        if (!m_rdnValues[i])
            continue;
        if (int rc = addOne(m_rdnValues[i], int(i)); rc != 0)
            return rc;
    }
    return 0;
}

// Serializes through the callback into a temporary buffer, wraps the bytes as an extension and
// appends it, creating the list on first use. Failures before the append come back as codes; a
// refused append throws instead.
int IdReqInterface::AddExtension(ExtensionsPtr& extensions, int id, const std::function<int(buffer_t*)>& write)
{
    BufferPtr buffer(buffer_new());
    if (!buffer)
        return KYP_ERR_MEMORY;
    if (int rc = write(buffer.get()); rc != 0)
        return rc;
    extension_t* raw = nullptr;
    if (int rc = extension_new_id(&raw, id, 0, buffer.get()); rc != 0)
        return rc;
    ExtensionPtr ext(raw);
    // The list is created only after the extension exists, so a failed write does not leave an
    // empty list with the caller.
    if (!extensions) {
        extensions_t* list = nullptr;
        if (int rc = extensions_new(&list); rc != 0)
            return rc;
        extensions.reset(list);
    }
    // If this throws, ext still owns the extension and frees it during unwinding; the release
    // below happens only on success.
    if (int rc = extensions_add_ext(extensions.get(), ext.get()); rc != 0)
        ThrowAPIException("extensions_add_ext", rc);
    ext.release();
    return 0;
}

namespace {

// A list of the objects (each taken over by the list and cleared here) for
// one extension; a refused object adds its report line.
template <class List, class Obj, void (*Free)(List**)>
struct ObjectList {
    // The library functions of one list type. Holding them as pointers lets general names and
    // directory attributes share the same transfer loop.
    int (*create)(List**);
    int (*add)(List*, Obj*);
    int (*write)(const List*, buffer_t*);
    uint32_t reportId;

    // Moves the objects into a new list. On failure the code is returned, objects already added
    // belong to the list and the rest stay in the vector.
    template <class Ptr>
    int Fill(std::vector<Ptr>& objects, KypPtr<List, Free>& list, IReportSink* report) const
    {
        List* raw = nullptr;
        if (int rc = create(&raw); rc != 0)
            return rc;
        // The caller's holder takes the list before anything is added, so an early return cannot
        // leak it.
        list.reset(raw);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i])
                continue;
            if (int rc = add(raw, objects[i].get()); rc != 0) {
                Report(report, FormatRes(reportId, int(i), uint32_t(rc)));
                return rc;
            }
            // The list owns the object now. The vector keeps its length and holds a null in this
            // slot, which the test above skips.
            objects[i].release();
        }
        return 0;
    }
};

} // namespace

// Without general names nothing is added and 0 is returned, so the request simply has no such
// extension. Otherwise the names move into a list that lives just long enough to be serialized.
int IdReqInterface::BuildSubjectAltName(ExtensionsPtr& extensions, IReportSink* report)
{
    if (m_generalNames.empty())
        return 0;
    GnamesPtr list;
    const ObjectList<gnames_t, gname_t, gnames_free> names{gnames_new, gnames_add_name, gnames_write_buf,
                                                           IDS_REQ_GN_NOT_ADDED};
    if (int rc = names.Fill(m_generalNames, list, report); rc != 0)
        return rc;
    return AddExtension(extensions, KYP_OID_SUBJECT_ALT_NAME, [&](buffer_t* buf) { return names.write(list.get(), buf); });
}

int IdReqInterface::BuildSubjectDirAttrs(ExtensionsPtr& extensions, IReportSink* report)
{
    return BuildSubjectDirAttrs(extensions, report, IDS_REQ_SDA_NOT_ADDED);
}

// The caller chooses the message text for an attribute that the list refuses; the shorter overload
// supplies the default.
int IdReqInterface::BuildSubjectDirAttrs(ExtensionsPtr& extensions, IReportSink* report, uint32_t notAddedText)
{
    if (m_attributes.empty())
        return 0;
    SubdirPtr list;
    const ObjectList<subdir_t, attrib_t, subdir_free> attrs{subdir_new, subdir_add_attr, subdir_write_buf,
                                                            notAddedText};
    if (int rc = attrs.Fill(m_attributes, list, report); rc != 0)
        return rc;
    return AddExtension(extensions, KYP_OID_SUBJECT_DIRECTORY_ATTRIBUTES,
                        [&](buffer_t* buf) { return attrs.write(list.get(), buf); });
}

// Serializes the first statement list in place. Nothing is handed over, so unlike the names and
// attributes it stays in m_qcStatements.
int IdReqInterface::BuildQcStatements(ExtensionsPtr& extensions, IReportSink*)
{
    if (m_qcStatements.empty() || !m_qcStatements.front())
        return 0;
    return AddExtension(extensions, KYP_OID_QC_STATEMENTS,
                        [&](buffer_t* buf) { return qcstmts_write_buf(m_qcStatements.front().get(), buf); });
}

// Appends the ready-made DER extensions to whatever the earlier steps have put in the list. On
// return the list exists even if there was nothing to add.
int IdReqInterface::AddDerExtensions(ExtensionsPtr& extensions, IReportSink*)
{
    // The list is made here too when no earlier step made it.
    if (!extensions) {
        extensions_t* list = nullptr;
        if (int rc = extensions_new(&list); rc != 0)
            return rc;
        extensions.reset(list);
    }
    for (ExtensionPtr& ext : m_extensions) {
        if (!ext)
            continue;
        // Thrown rather than returned, as in AddExtension; the extension stays with its holder
        // until the add has succeeded.
        if (int rc = extensions_add_ext(extensions.get(), ext.get()); rc != 0)
            ThrowAPIException("extensions_add_ext", rc);
        ext.release();
    }
    // Only null slots are left at this point; clearing them empties the vector for the next build.
    m_extensions.clear();
    return 0;
}

// Appends the key validity, the certificate validity and the publish mark, in that order. Date and
// clock time come from separate members, and each range passes twelve numbers to the same text:
// year to second of the start, then of the end.
void IdReqInterface::AppendValidityRows(QString& text) const
{
    const QDate kf = m_keyFromDate.date(), kt = m_keyToDate.date(), cf = m_certFromDate.date(),
                ct = m_certToDate.date();
    const QTime kft = m_keyFromTime.time(), ktt = m_keyToTime.time(), cft = m_certFromTime.time(),
                ctt = m_certToTime.time();
    text += FormatRes(IDS_REQ_KEY_VALIDITY);
    text += FormatRes(IDS_REQ_VALIDITY_RANGE, kf.year(), kf.month(), kf.day(), kft.hour(), kft.minute(), kft.second(),
                      kt.year(), kt.month(), kt.day(), ktt.hour(), ktt.minute(), ktt.second());
    text += FormatRes(IDS_REQ_CERT_VALIDITY);
    text += FormatRes(IDS_REQ_VALIDITY_RANGE, cf.year(), cf.month(), cf.day(), cft.hour(), cft.minute(), cft.second(),
                      ct.year(), ct.month(), ct.day(), ctt.hour(), ctt.minute(), ctt.second());
    text += FormatRes(IDS_REQ_PUBLISH_ROW, m_bPublish ? 'x' : ' ');
}

// Produces the tags shared by the single request and the numbered policies; the callback decides
// the final tag name and where it is stored. Each of the four bounds yields three tags, for
// example CERT_FROMCERT with date and time, CERT_FROMCERT_DMR as 05.03.2024 and CERT_FROMCERT_MR
// as 03/2024.
void IdReqInterface::SetBoundTags(const std::function<void(const QString&, const QString&)>& set) const
{
    const int mark = m_bPublish ? 'x' : ' ';
    set(QStringLiteral("CERT_POLICYNAME"), m_strPolicyName);
    set(QStringLiteral("CERT_PUBLISH"), FormatRes(IDS_REQ_PUBLISH, mark));
    set(QStringLiteral("CERT_PUBLISH_MARK"), QString(QChar(mark)));
    // The entries refer to the members instead of copying them, which is fine because the table
    // ends with this call.
    const struct {
        const char* name;
        const QDateTime& date;
        const QDateTime& time;
    } bounds[] = {{"CERT_FROMCERT", m_certFromDate, m_certFromTime},
                  {"CERT_TOCERT", m_certToDate, m_certToTime},
                  {"CERT_FROMKEY", m_keyFromDate, m_keyFromTime},
                  {"CERT_TOKEY", m_keyToDate, m_keyToTime}};
    for (const auto& b : bounds) {
        const QString base = QLatin1String(b.name);
        set(base, DateTimeText(b.date, b.time));
        set(base + QStringLiteral("_DMR"), DmrText(b.date));
        set(base + QStringLiteral("_MR"), MrText(b.date));
    }
}

// Appends the printed block of policy n to text and, if tags are given, stores its indexed tags.
// The index is zero-based in tags but shown from one: n = 0 prints number 1 and sets
// $(CERT_REQ[0]). CheckItems must have run with summarize set, or the summary part is empty.
void IdReqInterface::SetPolicyTags(int n, QString& text, CSmartTag* tags) const
{
    text += FormatRes(IDS_REQ_CERT_HEADER, n + 1, EscapeRtf(m_strPolicyName));
    text += FormatRes(IDS_REQ_SUMMARY_HEADER);
    text += m_strSummary;
    AppendValidityRows(text);
    if (!tags)
        return;
    auto set = [&](const QString& name, const QString& value) {
        tags->SetTagOwned(QStringLiteral("$(%1[%2])").arg(name).arg(n), value);
    };
    // Runs while the caller's escape setting is still in force, because these values are plain
    // text, not RTF.
    SetBoundTags(set);
    // RTF already, its values escaped in the rows: stored as it is.
    const bool escape = tags->GetRtfEscape();
    tags->SetRtfEscape(false);
    set(QStringLiteral("CERT_REQ"), FormatRes(IDS_REQ_SUMMARY_HEADER) + m_strSummary);
    // The caller's setting is put back, so tags set later are escaped as before.
    tags->SetRtfEscape(escape);
}

// The variant for a single request, with unnumbered tag names. The full block, header and validity
// rows included, becomes $(CERT_REQ) and is also returned; items decides whether the item summary
// is part of it.
QString IdReqInterface::SetRequestTags(bool items, CSmartTag& tags) const
{
    QString text = FormatRes(IDS_REQ_POLICY_HEADER, EscapeRtf(m_strPolicyName));
    if (items) {
        text += FormatRes(IDS_REQ_SUMMARY_HEADER);
        text += m_strSummary;
    }
    AppendValidityRows(text);
    // The text is finished RTF and would be spoiled by a second escaping, so escaping is off for
    // this one tag and restored before the plain bound tags follow.
    const bool escape = tags.GetRtfEscape();
    tags.SetRtfEscape(false);
    tags.SetTag(QStringLiteral("$(CERT_REQ)"), text);
    tags.SetRtfEscape(escape);
    SetBoundTags([&](const QString& name, const QString& value) {
        tags.SetTagOwned(QStringLiteral("$(%1)").arg(name), value);
    });
    return text;
}

// Adds the policy's own values to a replacer, for texts expanded elsewhere. The CA name needs a
// token certificate, so without one its tag is not added.
void IdReqInterface::SetCommonTags(CStrReplacer* list) const
{
    if (!list)
        return;
    list->Add(QStringLiteral("$(CertPolicyName)"), m_strPolicyName);
    list->Add(QStringLiteral("$(CertPolicyID)"), QString::number(m_iPolicyId));
    if (m_pTokenCert)
        list->Add(QStringLiteral("$(CaName)"), m_pTokenCert->GetCaName());
    list->Add(QStringLiteral("$(FromCert_DMR)"), DmrText(m_certFromDate));
    list->Add(QStringLiteral("$(ToCert_DMR)"), DmrText(m_certToDate));
}

// Accepts an entry only if it belongs to the current policy; a null or foreign entry returns false
// and leaves the previous certificate and its position unchanged. The pointer is stored as given.
bool IdReqInterface::SetTokenCert(const ITokenCertEntry* entry, int index, int slot, int reader)
{
    if (!entry || entry->GetCertPolicyId() != m_iPolicyId)
        return false;
    m_pTokenCert = entry;
    m_iCertIndex = index;
    m_iSlot = slot;
    m_iReader = reader;
    return true;
}

// Collects the first letter of each run of ASCII letters in a and then b, keeping its case. Any
// other character ends a run: "Anna-Maria" and "Nowak" give "AMN". Two empty texts give an empty
// result.
QString& IdReqInterface::MakeInitials(QString& result, const QString& a, const QString& b)
{
    // Built aside and assigned at the end, so result may be the same string as a or b.
    QString work;
    for (const QString* text : {&a, &b}) {
        // Reset for each text, so b starts a new initial even when a ended in a letter.
        bool inRun = false;
        for (QChar c : *text) {
            const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
            if (letter && !inRun)
                work += c;
            inRun = letter;
        }
    }
    result = work;
    return result;
}

} // namespace vocabulary
