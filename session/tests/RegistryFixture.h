// Both registry roots in a fresh folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/registry_test_XXXXXX";
        dir_ = mkdtemp(tmpl);
        setenv("TARNEL_REGISTRY_USER", (dir_ / "user.db").c_str(), 1);
        setenv("TARNEL_REGISTRY_MACHINE", (dir_ / "machine.db").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TARNEL_REGISTRY_USER");
        unsetenv("TARNEL_REGISTRY_MACHINE");
        std::filesystem::remove_all(dir_);
    }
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
};
