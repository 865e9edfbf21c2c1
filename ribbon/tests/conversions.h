// Every export with every parameter, by label ("YMCKO_C.d1.b0", "K.m2", ...).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tintra_test {

struct Conversion {
    std::string label;
    std::function<int(const char* bitmap, const char* output)> run;
};

// YMCKO and YMCKO_C at depths 0-2 without and with the black panel, K and
// K_C with methods 0-2, K_Test.
const std::vector<Conversion>& AllConversions();
const Conversion& ConversionNamed(const std::string& label);

} // namespace tintra_test
