// The texts of the batch dialogs' register files, in the order of
// BatchRegister: the title of the file chooser and the message when the
// file is not given.
#pragma once

#include "requests/BatchConfig.h"

#include "resources/string_ids.h"

#include <cstdint>

namespace requests {

inline constexpr uint32_t kRegisterTitles[kRegisterCount] = {IDS_CHOOSE_OPERATIONS_REGISTER, IDS_CHOOSE_ERROR_REGISTER,
                                                             IDS_CHOOSE_CORRECT_REGISTER, IDS_CHOOSE_WRONG_REGISTER,
                                                             IDS_CHOOSE_REPORT_REGISTER};
inline constexpr uint32_t kRegisterMissing[kRegisterCount] = {IDS_NO_OPERATIONS_REGISTER, IDS_NO_ERROR_REGISTER,
                                                              IDS_NO_CORRECT_REGISTER, IDS_NO_WRONG_REGISTER,
                                                              IDS_NO_REPORT_REGISTER};

} // namespace requests
