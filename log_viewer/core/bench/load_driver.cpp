// One verified load of the benchmarks' register in a process of its own, so
// that a script can time the whole process from outside, beside
// `openssl speed` on the same cores (outside_load.sh). `--prepare` makes the
// register (once per build folder) and prints its path.
#include "log_viewer_core/log.h"

#include "big_register.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace sevrin;

int main(int argc, char** argv)
{
    const Register& reg = Big();
    if (argc > 1 && std::strcmp(argv[1], "--prepare") == 0) {
        std::printf("%s\n", reg.path.c_str());
        return 0;
    }
    auto* log = new TnLog(QString::fromStdString(reg.path), QString());
    if (log->SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession())) != 0) {
        std::fprintf(stderr, "load_driver: the key block was refused\n");
        return 1;
    }
    const int result = log->LoadRecordsVerified();
    const auto records = log->all_records().GetSize();
    if (result != 0 || log->file_state() != kStatePassed || records != kRecords) {
        std::fprintf(stderr, "load_driver: the register did not verify (result %d, %lld records)\n", result,
                     static_cast<long long>(records));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(records));
    std::fflush(stdout);
    // The viewer frees the records when the register is closed, not as part
    // of its load: end without freeing them.
    _exit(0);
}
