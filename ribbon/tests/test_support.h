// Fixture of the converter tests: a temporary folder per test.
#pragma once

#include "card_images.h"
#include "conversions.h"
#include "tintra/tintra.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tintra_test {

using Bytes = std::vector<std::uint8_t>;

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    std::string WriteBitmap(const card_images::Image& image, const std::string& name = "card.bmp");
    // Runs the conversion, expects success and returns the file it wrote.
    Bytes Convert(const Conversion& conversion, const std::string& bitmap);
    Bytes Convert(const std::string& label, const std::string& bitmap) { return Convert(ConversionNamed(label), bitmap); }
    // Names of the files in the folder.
    std::vector<std::string> Files() const;

    std::filesystem::path dir;
};

} // namespace tintra_test
