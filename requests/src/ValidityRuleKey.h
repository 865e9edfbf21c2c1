// Where the token-time dialog keeps the policies' validity rules.
#pragma once

namespace requests {

inline constexpr char16_t kRuleKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgReqTokenTime";

} // namespace requests
