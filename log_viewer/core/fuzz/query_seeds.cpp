// Whole query files: a condition on every field with every operator, both
// time kinds and signs, and texts long enough for the longer length forms of
// the file's strings.
#include "log_viewer_core/query.h"
#include "log_viewer_core/record.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace sevrin;

std::vector<std::pair<std::string, std::vector<uint8_t>>> TarnelFuzzSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const int32_t mode : {kModeAnd, kModeOr}) {
        TnQuery query;
        query.name = QStringLiteral("Zdarzenia operatorów – pełne zapytanie %1").arg(mode);
        query.mode = mode;
        int n = 0;
        for (int32_t field = 0; field < kNamedFields; ++field)
            for (int32_t op = kOpLess; op <= kOpNotEmpty; ++op, ++n) {
                TnCondition c;
                c.field = field;
                c.op = op;
                c.number = n * 37;
                c.time = 1700000000 + int64_t{n} * 86400;
                c.time_kind = n % 2 ? kTimeRelative : kTimeAbsolute;
                c.relative_sign = n % 3 ? kRelativePlus : kRelativeMinus;
                c.days = n % 30;
                c.text = QStringLiteral("zażółć gęślą jaźń %1 ").arg(n).repeated(n % 17 == 0 ? 20 : 1);
                query.conditions.push_back(c);
            }
        seeds.emplace_back("whole-" + std::to_string(mode) + ".qlf", SerializeQuery(query));
    }
    return seeds;
}
