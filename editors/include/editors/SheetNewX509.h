// The profile editor: the tabbed sheet that owns the pages of one X.509 or
// CVC profile, attaches those of the profile's kind, writes the profile
// document from them and stores it on the server.
#pragma once

#include "gui/RovPropertyPage.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class CRovDoc;

namespace editors {

class CPageX509New;
class CPageX509Subject;
class CPageX509Ext;
class CPageCVC;

// Profile kinds of the sheet.
inline constexpr int kProfileKindNone = 0;
inline constexpr int kProfileKindCert = 1;
inline constexpr int kProfileKindCrl = 2;
inline constexpr int kProfileKindCvc = 4;

class CSheetNewX509 : public CRovPropertySheet {
    Q_OBJECT
public:
    // profileId: the stored profile to start from (-1 none); create: a new
    // profile is made (from the stored one as a template), else that one is modified.
    CSheetNewX509(int profileId, bool create, CRovDoc* doc, const QString& caption, QWidget* parent = nullptr,
                  int startPage = 0);
    ~CSheetNewX509() override;

    // The profile document of the attached pages; false for a kind without one.
    bool BuildDocument(QString& out);
    // Checks the pages and commits once; true when committed (now or earlier).
    bool CheckAndCommit();
    bool Commit();

    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    bool ShowCertExtPage(bool on);
    bool ShowCrlExtPage(bool on);
    bool ShowCrlEntryExtPage(bool on);
    // Attaches or detaches the CVC page (a profile of kind 4).
    bool ShowCvcPage(bool on);
    void SetSanOnly(bool on);
    bool GetSanOnly() const { return m_sanOnly; }
    void EnsureSanExtension();
    void EnableCertExtCheck();
    void SetVersion(int id) { m_version = id; }
    int GetVersion() const { return m_version; }
    bool HasNoCrlExtensions() const;
    bool HasBasicConstraints() const;
    // The identity fields page lists alternative names (the extensions stay on).
    bool SubjectHoldsNames() const;
    bool IsCommitted() const { return m_committed; }
    bool IsCreateMode() const { return m_create; }
    int GetProfileId() const { return m_profileId; }
    CRovDoc* GetDoc() const { return m_doc; }
    // Makes the page the shown one (a page's check shows where it failed).
    void ActivatePage(CRovPropertyPage* page);
    // A page's apply check: a page never shown is shown first, an accepted
    // page passes, otherwise the check's outcome becomes its accepted flag.
    bool CheckOnce(CRovPropertyPage* page, bool& accepted, const std::function<bool()>& check);

    CPageX509New* BasicPage() const { return m_basic; }
    CPageX509Subject* SubjectPage() const { return m_subject; }
    CPageX509Ext* CertExtPage() const { return m_certExt; }
    CPageX509Ext* CrlExtPage() const { return m_crlExt; }
    CPageX509Ext* CrlEntryExtPage() const { return m_crlEntryExt; }
    CPageCVC* CvcPage() const { return m_cvc; }
    bool IsAttached(const CRovPropertyPage* page) const;

protected:
    bool OnApply() override;

private:
    enum Flag { FlagSubject, FlagCertExt, FlagCrlExt, FlagCrlEntryExt, FlagCvc, FlagCount };
    // The pages of the kind that are attached when their flag is set, in tab order.
    std::vector<CRovPropertyPage*> KindPages(int kind) const;
    // Puts the tabs in order: the basic page, then the flagged pages of the kind.
    void Reattach();
    // Deletes the page and makes a fresh one of the same role.
    void Renew(CRovPropertyPage* page);
    void SetFlag(Flag flag, bool on);

    CPageX509New* m_basic = nullptr;
    CPageX509Subject* m_subject = nullptr;
    CPageX509Ext* m_certExt = nullptr;
    CPageX509Ext* m_crlExt = nullptr;
    CPageX509Ext* m_crlEntryExt = nullptr;
    CPageCVC* m_cvc = nullptr;
    int m_kind = kProfileKindNone;
    bool m_committed = false;
    CRovDoc* m_doc;
    int m_profileId;
    bool m_create;
    std::array<bool, FlagCount> m_flags = {true, false, false, false, false};
    bool m_sanOnly = false;
    int m_version = 0;
    std::vector<CRovPropertyPage*> m_attached;
};

} // namespace editors
