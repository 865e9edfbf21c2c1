/*
 * Runs the property sheet that creates or modifies a certificate, CRL or CVC profile. Six pages
 * exist side by side, but only the basic page and those that the current kind and flags ask for
 * are attached. SetKind and SetFlag change that choice, Renew replaces pages whose input is to be
 * dropped, and Reattach brings the tabs into line. Applying goes through CheckAndCommit, which
 * checks the pages in use, has BuildDocument join their XML and sends the result to the server in
 * Commit.
 */
#include "editors/SheetNewX509.h"

#include "WideText.h"

#include "editors/PageCVC.h"
#include "editors/PageX509Ext.h"
#include "editors/PageX509New.h"
#include "editors/PageX509Subject.h"

#include "core/DynBuff.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/XmlChars.h"
#include "core/Tools.h"
#include "gui/Icons.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/X509Prof.h"

#include <algorithm>

namespace editors {

CSheetNewX509::CSheetNewX509(int profileId, bool create, CRovDoc* doc, const QString& caption, QWidget* parent,
                             int startPage)
    : CRovPropertySheet(caption, parent), m_doc(doc), m_profileId(profileId), m_create(create)
{
    setObjectName(QStringLiteral("CSheetNewX509"));
    setWindowIcon(gui::TarnelIcon(733));
    ShowApplyButton();
    vocabulary::X509Elem* stored = nullptr;
    // Profile id -1 means there is nothing stored to load, so the sheet starts without a stored
    // element.
    if (profileId != -1 && doc) {
        QString xml;
        if (vocabulary::g_RovX509Prof.Load(vocabulary::X509ProfFetch(*doc), profileId, xml))
            stored = vocabulary::g_RovX509Prof.Get(profileId);
        else if (const QString why = vocabulary::g_RovX509Prof.GetLastError();
                 !why.isEmpty() && why != GetResString(IDS_X509_PROFILE_FETCH_FAILED))
            // A failed fetch has had its message; a refused profile says why.
            AfxMessageBox(GetResString(IDS_PROFILE_XML_PARSE_FAILED) + u'\n' + why, MB_OK | MB_ICONERROR);
    }
    m_basic = new CPageX509New(profileId, doc, this);
    m_subject = new CPageX509Subject(profileId, doc, this);
    m_certExt = new CPageX509Ext(profileId, CPageX509Ext::kCert, doc, this);
    m_crlExt = new CPageX509Ext(profileId, CPageX509Ext::kCrl, doc, this);
    m_crlEntryExt = new CPageX509Ext(profileId, CPageX509Ext::kCrlEntry, doc, this);
    m_cvc = new CPageCVC(profileId, doc, this);
    // Stored types 0 to 4 are certificate profiles, 5 and 6 CRL profiles. Any other type, or a
    // failed load, leaves kind and flags at their initial values. The extension flags follow from
    // the stored names, so a profile without extensions opens without that page.
    if (stored && stored->m_iType >= 0 && stored->m_iType <= 4) {
        m_kind = kProfileKindCert;
        m_flags[FlagCertExt] = !stored->m_certExtensionNames.empty();
        m_sanOnly = stored->m_rdnRules.empty() && !stored->m_sanRules.empty();
    } else if (stored && (stored->m_iType == 5 || stored->m_iType == 6)) {
        m_kind = kProfileKindCrl;
        m_flags[FlagCrlExt] = !stored->m_crlExtensionNames.empty();
        m_flags[FlagCrlEntryExt] = !stored->m_crlEntryExtensionNames.empty();
    }
    Reattach();
    // The index counts attached pages, so it can be tested only after Reattach. Zero or an index
    // out of range leaves the active page alone.
    if (startPage > 0 && startPage < GetPageCount())
        SetActivePage(startPage);
}

CSheetNewX509::~CSheetNewX509()
{
    // Attached or not, the sheet owns the six pages.
    for (CRovPropertyPage* page : std::vector<CRovPropertyPage*>{m_basic, m_subject, m_certExt, m_crlExt,
                                                                   m_crlEntryExt, m_cvc})
        delete page;
}

// Lists the pages that follow the basic page for a kind, in tab order. A page whose flag is off is
// left out, and an unknown kind gives an empty list.
std::vector<CRovPropertyPage*> CSheetNewX509::KindPages(int kind) const
{
    std::vector<CRovPropertyPage*> pages;
    if (kind == kProfileKindCert) {
        if (m_flags[FlagSubject])
            pages.push_back(m_subject);
        if (m_flags[FlagCertExt])
            pages.push_back(m_certExt);
    } else if (kind == kProfileKindCrl) {
        if (m_flags[FlagCrlExt])
            pages.push_back(m_crlExt);
        if (m_flags[FlagCrlEntryExt])
            pages.push_back(m_crlEntryExt);
    } else if (kind == kProfileKindCvc && m_flags[FlagCvc]) {
        pages.push_back(m_cvc);
    }
    return pages;
}

bool CSheetNewX509::IsAttached(const CRovPropertyPage* page) const
{
    return std::find(m_attached.begin(), m_attached.end(), page) != m_attached.end();
}

// Compares the wanted pages with the attached ones and rebuilds the tabs only if they differ. With
// basic and subject attached and FlagCertExt just turned on, subject is removed, then subject and
// the extension page are added, which keeps the order of KindPages.
void CSheetNewX509::Reattach()
{
    std::vector<CRovPropertyPage*> wanted{m_basic};
    for (CRovPropertyPage* page : KindPages(m_kind))
        wanted.push_back(page);
    if (wanted == m_attached)
        return;
    // Taken before any page is removed, because removal changes what the active index refers to.
    CRovPropertyPage* shown = GetPage(GetActiveIndex());
    for (auto it = m_attached.rbegin(); it != m_attached.rend(); ++it)
        if (*it != m_basic)
            RemovePage(*it);
    // True on the call from the constructor; afterwards the basic page stays attached for good and
    // keeps index 0.
    if (m_attached.empty())
        AddPage(m_basic);
    for (size_t i = 1; i < wanted.size(); ++i)
        AddPage(wanted[i]);
    m_attached = wanted;
    const auto at = std::find(wanted.begin(), wanted.end(), shown);
    // Returns the user to the page shown before, at its new index. A sheet not yet visible is left
    // alone, and a page no longer wanted cannot be restored.
    if (at != wanted.end() && isVisible())
        SetActivePage(static_cast<int>(at - wanted.begin()));
}

// A page that is not attached has no index to activate, so it is only filled, which lets its
// contents be checked all the same.
void CSheetNewX509::ActivatePage(CRovPropertyPage* page)
{
    const auto at = std::find(m_attached.begin(), m_attached.end(), page);
    if (at != m_attached.end())
        SetActivePage(static_cast<int>(at - m_attached.begin()));
    else
        page->EnsureFilled();
}

// Fills the page first if needed, since the check works on its contents. Once accepted is true the
// check is not run again until someone clears the flag.
bool CSheetNewX509::CheckOnce(CRovPropertyPage* page, bool& accepted, const std::function<bool()>& check)
{
    if (!page->IsFilled())
        ActivatePage(page);
    if (!accepted)
        accepted = check();
    return accepted;
}

// Throws a page away with everything typed into it and puts a new one, built from the profile id,
// in its place. The new page is not attached; callers run Reattach afterwards. Pointers to the old
// page held elsewhere are invalid after this call.
void CSheetNewX509::Renew(CRovPropertyPage* page)
{
    // Must come before the delete, or the sheet and m_attached would keep a pointer to a destroyed
    // page.
    if (IsAttached(page)) {
        RemovePage(page);
        m_attached.erase(std::find(m_attached.begin(), m_attached.end(), page));
    }
    if (page == m_subject) {
        delete m_subject;
        m_subject = new CPageX509Subject(m_profileId, m_doc, this);
    } else if (page == m_certExt || page == m_crlExt || page == m_crlEntryExt) {
        auto* ext = static_cast<CPageX509Ext*>(page);
        // Read while the old page still exists; it decides which of the three members gets the new
        // page.
        const int kind = ext->Kind();
        delete ext;
        auto* fresh = new CPageX509Ext(m_profileId, kind, m_doc, this);
        (kind == CPageX509Ext::kCert ? m_certExt : kind == CPageX509Ext::kCrl ? m_crlExt : m_crlEntryExt) = fresh;
    } else if (page == m_cvc) {
        delete m_cvc;
        m_cvc = new CPageCVC(m_profileId, m_doc, this);
    }
}

// Leaving a kind discards the input on its pages, so coming back to it starts afresh. An extension
// page whose flag is off is skipped, as SetFlag renewed it when the flag was turned off. The flags
// themselves are kept across the change.
void CSheetNewX509::SetKind(int kind)
{
    if (kind == m_kind)
        return;
    if (m_kind == kProfileKindCert) {
        Renew(m_subject);
        if (m_flags[FlagCertExt])
            Renew(m_certExt);
    } else if (m_kind == kProfileKindCrl) {
        if (m_flags[FlagCrlExt])
            Renew(m_crlExt);
        if (m_flags[FlagCrlEntryExt])
            Renew(m_crlEntryExt);
    } else if (m_kind == kProfileKindCvc && m_flags[FlagCvc]) {
        Renew(m_cvc);
    }
    m_kind = kind;
    Reattach();
}

// Turning a flag off discards the page's input, while turning it on attaches the existing page as
// it is. Setting the same value again does nothing, so no input is lost by it.
void CSheetNewX509::SetFlag(Flag flag, bool on)
{
    if (m_flags[flag] == on)
        return;
    if (!on) {
        CRovPropertyPage* page = flag == FlagCertExt  ? static_cast<CRovPropertyPage*>(m_certExt)
                                 : flag == FlagCrlExt ? static_cast<CRovPropertyPage*>(m_crlExt)
                                 : flag == FlagCvc    ? static_cast<CRovPropertyPage*>(m_cvc)
                                                      : m_crlEntryExt;
        Renew(page);
    }
    m_flags[flag] = on;
    Reattach();
}

bool CSheetNewX509::ShowCertExtPage(bool on)
{
    SetFlag(FlagCertExt, on);
    m_basic->SetCertExtCheck(on);
    return true;
}

bool CSheetNewX509::ShowCrlExtPage(bool on)
{
    SetFlag(FlagCrlExt, on);
    return true;
}

bool CSheetNewX509::ShowCrlEntryExtPage(bool on)
{
    SetFlag(FlagCrlEntryExt, on);
    return true;
}

bool CSheetNewX509::ShowCvcPage(bool on)
{
    SetFlag(FlagCvc, on);
    return true;
}

// Turning the option off does not take the row out again.
void CSheetNewX509::SetSanOnly(bool on)
{
    m_sanOnly = on;
    if (on && !m_certExt->HasSanRow())
        m_certExt->EnsureSanRow();
}

void CSheetNewX509::EnsureSanExtension()
{
    if (m_certExt->HasSanRow())
        return;
    // The row may be added before the page is attached, because turning the flag on does not renew
    // the page. The check box is then disabled, so the user cannot switch off the page that holds
    // the row.
    m_certExt->EnsureSanRow();
    ShowCertExtPage(true);
    m_basic->DisableCertExtCheck();
}

void CSheetNewX509::EnableCertExtCheck()
{
    m_basic->EnableCertExtCheck();
}

// A page that is switched off counts as having no extensions, whatever rows it holds.
bool CSheetNewX509::HasNoCrlExtensions() const
{
    return !m_flags[FlagCrlExt] || m_crlExt->HasNoRows();
}

bool CSheetNewX509::HasBasicConstraints() const
{
    return m_certExt->HasBasicConstraints();
}

bool CSheetNewX509::SubjectHoldsNames() const
{
    return m_subject && !m_subject->NameRules().empty();
}

// Joins the sections in a fixed order: basic elements first, then the pages of the kind whose
// flags are on. Without a known kind it returns false and leaves out empty.
bool CSheetNewX509::BuildDocument(QString& out)
{
    out.clear();
    QString root;
    if (m_kind == kProfileKindCert || m_kind == kProfileKindCrl)
        root = QStringLiteral("x509Profile");
    else if (m_kind == kProfileKindCvc)
        root = QStringLiteral("cvcProfile");
    else
        return false;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<%1>\n").arg(root);
    m_basic->WriteXml(out);
    if (m_kind == kProfileKindCert) {
        // Carries the alternative name text from the subject page to the extension page, so the
        // subject has to be written first. With FlagSubject off it stays empty.
        QString san;
        if (m_flags[FlagSubject])
            m_subject->WriteXml(out, san);
        if (m_flags[FlagCertExt])
            m_certExt->WriteSection(out, san);
    } else if (m_kind == kProfileKindCrl) {
        if (m_flags[FlagCrlExt])
            m_crlExt->WriteSection(out, {});
        if (m_flags[FlagCrlEntryExt])
            m_crlEntryExt->WriteSection(out, {});
    } else if (m_flags[FlagCvc]) {
        m_cvc->WriteXml(out);
    }
    out += QStringLiteral("</%1>\n").arg(root);
    return true;
}

// Checks the basic page, then those of the kind, and stops at the first failure, so later pages
// are not checked. After a successful commit further calls return true at once, which keeps a
// second apply from writing the profile again.
bool CSheetNewX509::CheckAndCommit()
{
    if (m_committed)
        return true;
    bool ok = m_basic->CheckPage();
    if (ok && m_kind == kProfileKindCert) {
        // A subject page accepted earlier is not checked a second time, while an attached
        // extension page is.
        ok = (m_subject->IsAccepted() || m_subject->CheckPage()) &&
             (!m_flags[FlagCertExt] || m_certExt->CheckPage());
    } else if (ok && m_kind == kProfileKindCrl) {
        ok = (!m_flags[FlagCrlExt] || m_crlExt->CheckPage()) &&
             (!m_flags[FlagCrlEntryExt] || m_crlEntryExt->CheckPage());
    } else if (ok && m_kind == kProfileKindCvc) {
        ok = m_cvc->IsAccepted() || m_cvc->CheckPage();
    }
    if (ok && Commit()) {
        m_committed = true;
        return true;
    }
    // A failed check or commit withdraws earlier acceptances, so the next attempt checks these
    // pages anew.
    if (m_kind == kProfileKindCert) {
        m_subject->SetAccepted(false);
        m_certExt->SetAccepted(false);
    } else if (m_kind == kProfileKindCrl) {
        m_crlExt->SetAccepted(false);
        m_crlEntryExt->SetAccepted(false);
    } else if (m_kind == kProfileKindCvc) {
        m_cvc->SetAccepted(false);
    }
    return false;
}

bool CSheetNewX509::Commit()
{
    QString xml;
    const CPageX509New::DATA& basic = m_basic->Data();
    // A document no XML reader would take is never written.
    if (!BuildDocument(xml) || !IsXmlText(xml) || !IsXmlText(basic.name) || !IsXmlText(basic.description)) {
        AfxMessageBox(IDS_PROFILE_XML_BUILD_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!m_doc)
        return false;
    // Keeps the type without the format in the higher bits: 0x0105 becomes 5.
    const int type = basic.typeValue & 0xFF;
    if (m_create) {
        // A new profile gets a fresh GUID and its name. Modifying goes by m_profileId and sends
        // only type, description and XML, so a changed name would not reach the server there.
        CDynBuff guid;
        if (!NewGuidString(guid)) {
            AfxMessageBox(IDS_GUID_FAILED, MB_OK | MB_ICONERROR);
            return false;
        }
        if (m_kind == kProfileKindCvc) {
            AfxMessageBox(IDS_CVC_PROFILE_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return false;
        }
        if (m_kind != kProfileKindCert && m_kind != kProfileKindCrl)
            return false;
        const BrixHandles h = m_doc->GetHandles();
        const int rc = brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, m_doc->GetVSpaceID(), type,
                                           guid.GetString(), W(basic.name), W(basic.description), W(xml));
        if (rc != 0) {
            AfxMessageBox(IDS_PROFILE_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return false;
        }
        AfxMessageBox(IDS_X509_PROFILE_CREATED, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (m_kind == kProfileKindCvc) {
        AfxMessageBox(IDS_CVC_PROFILE_MODIFY_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_kind != kProfileKindCert && m_kind != kProfileKindCrl)
        return false;
    const BrixHandles h = m_doc->GetHandles();
    const int rc = brix_ModifyX509Prof(h.connection, h.userContext, h.sessionContext, m_profileId, type,
                                       W(basic.description), W(xml));
    if (rc != 0) {
        AfxMessageBox(IDS_X509_PROFILE_MODIFY_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // The entry the constructor loaded under this id is outdated once the server has taken the
    // change.
    vocabulary::g_RovX509Prof.Invalidate(m_profileId);
    AfxMessageBox(IDS_X509_PROFILE_MODIFIED, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool CSheetNewX509::OnApply()
{
    return CheckAndCommit();
}

} // namespace editors
