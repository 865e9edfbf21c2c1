// Both registry roots in a fresh folder for each test; the roots the process
// had come back afterwards, so no later test writes to a shared registry.
#pragma once

#include "../../core/tests/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_.emplace();
        dir_ = temp_->Dir();
    }
    void TearDown() override { temp_.reset(); }
    // From now on the user root cannot be opened: every write to it fails.
    void BreakUserRoot()
    {
        const auto blocker = dir_ / "blocker";
        FILE* f = fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        setenv("TARNEL_REGISTRY_USER", (blocker / "user.db").c_str(), 1);
    }

    std::filesystem::path dir_;

private:
    std::optional<TempRegistry> temp_;
};
