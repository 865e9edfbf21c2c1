// The five exchanges of the login and sessions, which the gateway answers
// itself, always at once.
#pragma once

#include <string_view>

namespace gateway {

inline constexpr std::string_view kLoginUserBegin = "LoginUserBegin";
inline constexpr std::string_view kLoginUserEnd = "LoginUserEnd";
inline constexpr std::string_view kOpenSession = "OpenSession";
inline constexpr std::string_view kCloseSession = "CloseSession";
inline constexpr std::string_view kLogoutUser = "LogoutUser";

inline bool IsBuiltin(std::string_view name)
{
    return name == kLoginUserBegin || name == kLoginUserEnd || name == kOpenSession || name == kCloseSession ||
           name == kLogoutUser;
}

} // namespace gateway
