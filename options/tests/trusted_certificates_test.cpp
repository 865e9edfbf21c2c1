#include "options/TrustedCertificates.h"

#include "../../session/tests/RegistryFixture.h"

#include "core/Registry.h"
#include "core/RovOption.h"

#include <memory>

using namespace options;

namespace {

std::unique_ptr<CRegistry> Certificates(bool machine)
{
    auto reg = std::make_unique<CRegistry>();
    reg->SetRoot(machine ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER);
    reg->SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options\\Certificates"));
    return reg;
}

void Write(bool machine, const std::vector<std::pair<const char*, const char*>>& pairs)
{
    auto reg = Certificates(machine);
    for (size_t i = 0; i < pairs.size(); ++i) {
        ASSERT_TRUE(reg->WriteString(u"", QStringLiteral("Name%1").arg(i), QString::fromUtf8(pairs[i].first)));
        ASSERT_TRUE(reg->WriteString(u"", QStringLiteral("Path%1").arg(i), QString::fromUtf8(pairs[i].second)));
    }
}

TrustedCertificate User(const char* name, const char* path)
{
    return {QString::fromUtf8(name), QString::fromUtf8(path), false};
}

} // namespace

using TrustedCertificatesTest = RegistryTest;

TEST_F(TrustedCertificatesTest, MachineEntriesStayUnderTheMachineRoot)
{
    Write(true, {{"Root CA", "/etc/ca/root.pem"}, {"Sub CA", "/etc/ca/sub.pem"}});
    Write(false, {{"Mine", "/home/op/mine.pem"}});

    std::vector<TrustedCertificate> list = CTrustedCertificates::Load();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].machine);
    EXPECT_TRUE(list[1].machine);
    EXPECT_EQ(list[2], User("Mine", "/home/op/mine.pem"));

    // The user adds one; committing twice must not copy or repeat anything.
    list.push_back(User("Ośrodek", "/home/op/ośrodek.pem"));
    CRovOption options;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(CTrustedCertificates::Commit(list, options));
        EXPECT_EQ(CTrustedCertificates::Load(), list) << round;
    }
    EXPECT_EQ(options.GetCertificateNames(),
              QStringList({"Root CA", "Sub CA", "Mine", QString::fromUtf8("Ośrodek")}));
    const auto user = Certificates(false);
    EXPECT_EQ(user->ReadString(u"", u"Name1"), QString::fromUtf8("Ośrodek"));
    EXPECT_EQ(user->ReadString(u"", u"Name2"), QString());
    EXPECT_EQ(Certificates(true)->ReadString(u"", u"Name1"), QStringLiteral("Sub CA"));
}

TEST_F(TrustedCertificatesTest, RemovedEntriesLeaveNoStaleValues)
{
    Write(false, {{"a", "/a"}, {"b", "/b"}, {"c", "/c"}, {"d", "/d"}});
    std::vector<TrustedCertificate> list = CTrustedCertificates::Load();
    list.erase(list.begin() + 1);
    CRovOption options;
    ASSERT_TRUE(CTrustedCertificates::Commit(list, options));
    EXPECT_EQ(CTrustedCertificates::Load(), list);
    EXPECT_EQ(Certificates(false)->ReadString(u"", u"Path3"), QString());

    ASSERT_TRUE(CTrustedCertificates::Commit({}, options));
    EXPECT_TRUE(CTrustedCertificates::Load().empty());
    EXPECT_TRUE(options.GetCertificatePaths().isEmpty());
}

TEST_F(TrustedCertificatesTest, FailedWriteLeavesTheOptionsAsTheyWere)
{
    CRovOption options;
    options.SetCertificates({QStringLiteral("old")}, {QStringLiteral("/old")});
    BreakUserRoot();
    EXPECT_FALSE(CTrustedCertificates::Commit({User("new", "/new")}, options));
    EXPECT_EQ(options.GetCertificateNames(), QStringList{QStringLiteral("old")});
}
