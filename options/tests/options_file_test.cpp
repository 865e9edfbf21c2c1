// The options file: what the registry gave comes back whole on a fresh
// registry, and a file that is cut short, too long or of another version
// changes nothing.
#include "../../session/tests/RegistryFixture.h"

#include "options/OptionsFile.h"

#include "core/Registry.h"
#include "core/RovOption.h"

#include <QFile>

using namespace options;

namespace {

class OptionsFileTest : public RegistryTest {
protected:
    QString File() const { return QString::fromStdString((dir_ / "data" / "Options.cfg").string()); }
    static CRovOption FromRegistry()
    {
        CRovOption o;
        o.Load(false, {});
        return o;
    }
};

TEST_F(OptionsFileTest, ExportThenImportOnAFreshRegistryGivesTheSameOptions)
{
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    ASSERT_TRUE(reg.WriteDword(u"", u"AppWindow", 1));
    ASSERT_TRUE(reg.WriteDword(u"", u"MultiSession", 1));
    ASSERT_TRUE(reg.WriteDword(u"", u"ShowToolTips", 0));
    ASSERT_TRUE(reg.WriteString(u"", u"SaveDefDir", QStringLiteral(u"/home/operator/wyniki ą")));
    const CRovOption original = FromRegistry();
    ASSERT_NE(original, CRovOption());
    ASSERT_TRUE(ExportOptions(original, File()));

    setenv("TARNEL_REGISTRY_USER", (dir_ / "fresh.db").c_str(), 1);
    CRovOption fresh = FromRegistry();
    ASSERT_NE(fresh, original);
    EXPECT_EQ(ImportOptions(fresh, File()), ImportResult::Imported);
    EXPECT_EQ(fresh, original);
}

TEST_F(OptionsFileTest, AFileThatDoesNotReadWholeChangesNothing)
{
    CRovOption written;
    written.SetAppWindow(1);
    written.SetSaveDefDir(QStringLiteral("/tmp/x"));
    ASSERT_TRUE(ExportOptions(written, File()));
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray otherVersion = whole;
    otherVersion[8] = 2;

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", whole.left(12)},
        {"cut in the middle", whole.left(whole.size() / 2)},
        {"one byte short", whole.left(whole.size() - 1)},
        {"one byte more", whole + QByteArray(1, '\0')},
        {"another version", otherVersion},
        {"no header", whole.mid(12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        CRovOption target;
        target.SetChildWindow(0);
        const CRovOption before = target;
        EXPECT_EQ(ImportOptions(target, File()), ImportResult::Damaged);
        EXPECT_EQ(target, before);
    }
    CRovOption target;
    EXPECT_EQ(ImportOptions(target, File() + QStringLiteral(".none")), ImportResult::NoFile);
}

}  // namespace
