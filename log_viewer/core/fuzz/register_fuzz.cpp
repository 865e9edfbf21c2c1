// The register reader on arbitrary bytes: the first 48 bytes are the opened
// key block, the rest is the register file. Any input gives a result code
// and the records read so far, never a crash, a leak or a read past a buffer.
#include "log_viewer_core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

using namespace sevrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An unnamed file, reached through its descriptor.
    static const int fd = open("/tmp", O_TMPFILE | O_RDWR, 0600);
    constexpr size_t kBlock = 48;
    const size_t block = size < kBlock ? size : kBlock;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data + block, size - block, 0) != static_cast<ssize_t>(size - block))
        return 0;
    TnLog log(QStringLiteral("/proc/self/fd/%1").arg(fd), QString());
    log.SetKeyBlock(std::span<const uint8_t>(data, block));
    log.LoadRecordsVerified();
    log.CheckIntegrity();
    for (const TnFinding& f : log.findings())
        f.Describe();

    TnCondition number, text;
    number.field = kFieldNumber;
    number.op = kOpGreater;
    number.number = 3;
    text.field = kFieldDetails;
    text.text = QStringLiteral("record");
    log.active_query().conditions = {number, text};
    log.active_query().mode = size % 2 ? kModeOr : kModeAnd;
    log.ApplyFilter();
    log.FindRecord(text, 0, false);
    log.GetCurrentRecords().Sort(size % 3 ? CompareAscending : CompareDescending, static_cast<int>(size % 15));
    std::array<bool, kNamedFields> all;
    all.fill(true);
    log.BuildRtfTable(all);
    return 0;
}
