/*
 * Runs one read of a log and signals its result at the end. Progress is signalled only when the
 * whole percentage changes.
 */
#include "log_viewer_core/load_job.h"

namespace sevrin {

TnLoadJob::TnLoadJob(TnLog& log, TnReadMode mode) : log_(log), mode_(mode) {}

void TnLoadJob::Run()
{
    int64_t last_percent = -1;
    const int result = log_.Read(mode_, &cancel_, [&](int64_t done, int64_t total) {
        const int64_t percent = total > 0 ? done * 100 / total : 100;
        if (percent != last_percent) {
            last_percent = percent;
            emit Progress(done, total);
        }
    });
    emit Finished(result);
}

} // namespace sevrin
