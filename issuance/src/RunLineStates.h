// The states (colour classes) of a run report's lines.
#pragma once

#include "issuance/RunContext.h"

namespace issuance {

inline constexpr int kPlain = IRunReport::kPlain;
inline constexpr int kFailure = IReportSink::kFailure, kSuccess = IReportSink::kSuccess,
                     kRunning = IReportSink::kProgress;

} // namespace issuance
