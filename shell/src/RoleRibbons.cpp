#include "shell/RoleRibbons.h"

#include "shell/AppCommands.h"
#include "shell/RibbonBar.h"

#include <QToolButton>

namespace shell {
namespace {

constexpr ContextCategory kContexts[] = {
    {2001, u"Subskrybenci", u"Subskrybenci", 0, 0x2005},
    {2003, u"Subskrybenci przez API", u"Subskrybenci", 0, 0x2016},
    {2004, u"Certyfikaty subskrybentów", u"Certyfikaty", 0, 0x2000},
    {2005, u"Listy CRL", u"CRL", 0, 0x2002},
    {2006, u"Dokumenty", u"Dokumenty", 0, 0x2006},
    {2007, u"Wiadomości e-mail", u"Wiadomości", 0, 0x2017},
    {2008, u"Wnioski o wydanie tokenu", u"Wnioski", 0, 0x2022},
    {2009, u"Magazyn", u"Magazyn", 0, 0x2015},
    {2010, u"Tokeny", u"Tokeny", 0, 0x2003},
    {2011, u"CHIP", u"CHIP", 0, 0x2020},
    {2012, u"MIFARE", u"MIFARE", 0, 0x2021},
    {2013, u"Certyfikaty CA", u"Certyfikaty CA", 0x1002, 0x2001},
    {2015, u"Wnioski CA/RA", u"Wnioski", 0x1010, 0x2004},
    {2016, u"Przestrzenie", u"Przestrzenie", 0x1007, 0},
    {2017, u"Profile X.509, CVC", u"Profile", 0x1000, 0},
    {2018, u"Urzędy CA", u"Urzędy CA", 0x1001, 0},
    {2019, u"Polityki wydawania CRL", u"Polityki", 0x1004, 0},
    {2020, u"Polityki wydawania certyfikatów", u"Polityki", 0x1005, 0},
    {2021, u"Profile personalizacji tokenów", u"Profile", 0x1006, 0},
    {2022, u"Certyfikaty KA", u"Certyfikaty KA", 0x1003, 0},
    {2023, u"Punkty rejestracji", u"RA", 0x1008, 0},
    {2024, u"Modele tokenów", u"Modele tokenów", 0x100F, 0},
    {2025, u"Kanały publikacji", u"Kanały publikacji", 0x100B, 0},
    {2026, u"Autonumeratory", u"Autonumeratory", 0x1011, 0},
    {2027, u"Profile obiektów struktury", u"Profile", 0x1012, 0},
    {2028, u"Konta", u"Konta", 0x1009, 0},
    {2029, u"Grupy", u"Grupy", 0x100A, 0},
};

// The security officer's lists without a ribbon button.
bool HasRibbonButton(int id)
{
    return id < 1074 || id > 1079;
}

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

}  // namespace

std::span<const ContextCategory> ContextCategories()
{
    return kContexts;
}

int ContextOfKind(int kind)
{
    if (kind == 0)
        return 0;
    for (const ContextCategory& c : kContexts)
        if (c.adminKind == kind || c.operKind == kind)
            return c.contextId;
    return 0;
}

void BuildRibbon(CRibbonBar& ribbon)
{
    const int main = ribbon.AddCategory(QStringLiteral("Główna"));
    CRibbonPanel* connection = ribbon.AddPanel(main, QStringLiteral("Połączenie"));
    connection->AddSplitButton(ID_FILE_NEW, QStringLiteral("Połącz"), 0);
    connection->AddButton(ID_FILE_CLOSE, QStringLiteral("Rozłącz"), 0);
    connection->AddSplitButton(0, QStringLiteral("Ostatnio używane połączenia"), 0);
    CRibbonPanel* options = ribbon.AddPanel(main, QStringLiteral("Opcje"));
    options->AddButton(ID_OPT_BRIX, QStringLiteral("Serwer"), 0);
    options->AddButton(ID_OPT_APP, QStringLiteral("Aplikacja"), 0);
    QToolButton* style = options->AddSplitButton(0, QStringLiteral("Style"), 0);
    options->AddSplitButton(0, QStringLiteral("Język"), 0);
    const struct {
        int id;
        const char* text;
    } looks[] = {{1506, "Office 2007 (niebieski)"},
                 {1507, "Office 2007 (czarny)"},
                 {1508, "Office 2007 (srebrny)"},
                 {1509, "Office 2007 (morski)"},
                 {1510, "Windows 7"}};
    for (const auto& look : looks)
        options->AddSubItem(style, look.id, QString::fromUtf8(look.text));
    CRibbonPanel* tools = ribbon.AddPanel(main, QStringLiteral("Narzędzia"));
    QToolButton* reprint = tools->AddSplitButton(0, QStringLiteral("Ponowny wydruk z pliku"), 0);
    tools->AddSubItem(reprint, ID_REPRINT_PIN, QStringLiteral("Koperta z PIN'em"));
    tools->AddSubItem(reprint, ID_REPRINT_LABEL, QStringLiteral("Etykieta identyfikacyjna"));
    tools->AddSubItem(reprint, ID_REPRINT_DOC, QStringLiteral("Dokumentacja"));
    CRibbonPanel* help = ribbon.AddPanel(main, QStringLiteral("Pomoc"));
    help->AddButton(ID_APP_ABOUT, QStringLiteral("Informacje o programie"), 0);

    const struct {
        const char* caption;
        Role role;
    } roles[] = {{"Administracja", Role::Administrator},
                 {"Audyt", Role::Auditor},
                 {"Eksploatacja", Role::Operator},
                 {"Oficer", Role::SecurityOfficer}};
    for (const auto& r : roles) {
        const int category = ribbon.AddCategory(QString::fromUtf8(r.caption));
        CRibbonPanel* panel = ribbon.AddPanel(category, QString::fromUtf8(r.caption));
        for (const RoleCommand& c : RoleCommands())
            if (c.role == r.role && HasRibbonButton(c.id))
                panel->AddButton(c.id, Text(c.caption), 0);
        ribbon.ShowCategory(category, false);
    }
    for (const ContextCategory& c : kContexts)
        ribbon.AddContextCategory(c.contextId, Text(c.title), Text(c.caption));
    ribbon.ActivateCategory(main);
}

QToolButton* ConnectButton(CRibbonBar& ribbon)
{
    CRibbonPanel* panel = ribbon.Panel(kCategoryMain, 0);
    return panel ? panel->Element(0) : nullptr;
}

QToolButton* LanguageButton(CRibbonBar& ribbon)
{
    CRibbonPanel* panel = ribbon.Panel(kCategoryMain, 1);
    return panel ? panel->Element(3) : nullptr;
}

CRoleRibbons::CRoleRibbons(CRibbonBar& ribbon, std::function<bool()> ctxView)
    : m_ribbon(ribbon), m_ctxView(std::move(ctxView))
{
}

void CRoleRibbons::ShowRole(int category, int kind, bool withContext)
{
    m_ribbon.HideAllContexts();
    if (kind == 0)
        return;
    m_ribbon.ShowCategory(category, true);
    if (withContext) {
        if (const int context = ContextOfKind(kind))
            m_ribbon.ShowContext(context, true);
    }
}

void CRoleRibbons::ShowAdminRibbon(int kind)
{
    ShowRole(kCategoryAdmin, kind, true);
    if (kind != 0)
        SetAdminContextTab(kind, m_ctxView && m_ctxView(), true);
}

void CRoleRibbons::ShowOperRibbon(int kind)
{
    ShowRole(kCategoryOper, kind, true);
    if (kind != 0)
        SetOperContextTab(kind, m_ctxView && m_ctxView(), true);
}

void CRoleRibbons::ShowAuditRibbon(int kind)
{
    ShowRole(kCategoryAudit, kind, false);
    if (kind != 0)
        SetAuditContextTab(kind, false, true);
}

void CRoleRibbons::ShowSecoffRibbon(int kind)
{
    ShowRole(kCategorySecOff, kind, false);
    if (kind != 0)
        SetSecoffContextTab(kind, false, true);
}

void CRoleRibbons::SetContextTab(int kind, bool activate, bool recalc)
{
    const int context = ContextOfKind(kind);
    if (activate && context != 0)
        m_ribbon.ActivateContext(context);
    if (recalc)
        m_ribbon.RecalcLayout();
}

void CRoleRibbons::SetAdminContextTab(int kind, bool activate, bool recalc)
{
    SetContextTab(kind >= 0x1000 && kind < 0x2000 ? kind : 0, activate, recalc);
}

void CRoleRibbons::SetOperContextTab(int kind, bool activate, bool recalc)
{
    SetContextTab(kind >= 0x2000 && kind < 0x3000 ? kind : 0, activate, recalc);
}

void CRoleRibbons::SetAuditContextTab(int, bool, bool recalc)
{
    if (recalc)
        m_ribbon.RecalcLayout();
}

void CRoleRibbons::SetSecoffContextTab(int, bool, bool recalc)
{
    if (recalc)
        m_ribbon.RecalcLayout();
}

void CRoleRibbons::UpdateContextTab(int kind, bool activate, bool recalc)
{
    switch (RoleOfAccountType(m_accountType)) {
    case Role::Administrator:
        SetAdminContextTab(kind, activate, recalc);
        break;
    case Role::Operator:
        SetOperContextTab(kind, activate, recalc);
        break;
    case Role::Auditor:
    case Role::SecurityOfficer:
        if (recalc)
            m_ribbon.RecalcLayout();
        break;
    case Role::None:
        return;
    }
    if (recalc)
        m_ribbon.RecalcLayout();
}

void CRoleRibbons::ShowNoSession()
{
    m_ribbon.HideAllContexts();
    for (int c = kCategoryAdmin; c <= kCategorySecOff; ++c)
        m_ribbon.ShowCategory(c, false);
    m_ribbon.ActivateCategory(kCategoryMain);
}

}  // namespace shell
