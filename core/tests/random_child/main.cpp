// Prints a few random texts, so a test can start it twice at once and
// compare what the two processes drew.
#include "core/RandomString.h"

#include <cstdio>

int main()
{
    std::printf("%s %s %s END\n", qPrintable(RandomAlnumString(32)), qPrintable(RandomDigitString(16)),
                qPrintable(RandomHexString(32)));
    return 0;
}
