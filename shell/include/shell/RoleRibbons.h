// The program's ribbon as data (the main category, one category per role,
// one context category per list kind with object commands) and the steps
// that show a role's category and a list's context category.
#pragma once

#include "shell/CommandEnabling.h"

#include <functional>
#include <span>
#include <vector>

class QToolButton;

namespace shell {

class CRibbonBar;

// Categories by index.
enum RibbonCategory { kCategoryMain = 0, kCategoryAdmin, kCategoryAudit, kCategoryOper, kCategorySecOff };

struct ContextCategory {
    int contextId;
    const char* title;  // ribbon texts, translated where shown
    const char* caption;
    int adminKind;  // 0: none
    int operKind;   // 0: none
};

std::span<const ContextCategory> ContextCategories();
// The context of an administrator's or operator's list kind, 0 for none.
int ContextOfKind(int kind);

// Commands of the main category.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_OPT_BRIX = 1400;
inline constexpr int ID_OPT_APP = 1401;
inline constexpr int ID_LOOK_FIRST = 1500;
inline constexpr int ID_LOOK_LAST = 1510;
inline constexpr int ID_LANGUAGE_FIRST = 1750;
inline constexpr int ID_LANGUAGE_LAST = 1760;
inline constexpr int ID_PROFILE_FIRST = 1900;
inline constexpr int ID_PROFILE_LAST = 1999;

// Fills an empty ribbon: "Główna" with its connection and option panels,
// the four role categories (hidden) and every context category (hidden).
void BuildRibbon(CRibbonBar& ribbon);

// The list kinds the role's category opens, in the order of its buttons.
std::vector<int> RoleRibbonListKinds(Role role);

// The element of the main category that lists the connection profiles
// (panel 0, element 0) and the one that lists the languages (panel 1, element 3).
QToolButton* ConnectButton(CRibbonBar& ribbon);
QToolButton* LanguageButton(CRibbonBar& ribbon);

// Shows the role categories and context categories as the lists change.
class CRoleRibbons {
public:
    // ctxView: the option that makes a list's context the active tab.
    CRoleRibbons(CRibbonBar& ribbon, std::function<bool()> ctxView);

    void SetAccountType(int type) { m_accountType = type; }
    int GetAccountType() const { return m_accountType; }

    void ShowAdminRibbon(int kind);
    void ShowOperRibbon(int kind);
    void ShowAuditRibbon(int kind);
    void ShowSecoffRibbon(int kind);
    void UpdateContextTab(int kind, bool activate, bool recalc);
    void SetAdminContextTab(int kind, bool activate, bool recalc);
    void SetOperContextTab(int kind, bool activate, bool recalc);
    void SetAuditContextTab(int kind, bool activate, bool recalc);
    void SetSecoffContextTab(int kind, bool activate, bool recalc);
    // Hides the role and context categories and activates "Główna".
    void ShowNoSession();

private:
    void ShowRole(int category, int kind, bool withContext);
    void SetContextTab(int kind, bool activate, bool recalc);

    CRibbonBar& m_ribbon;
    std::function<bool()> m_ctxView;
    int m_accountType = 0;
};

}  // namespace shell
