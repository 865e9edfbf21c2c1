// The options file: what the registry gave comes back whole on a fresh
// registry, and a file that is cut short, too long or of another version
// changes nothing.
#include "../../session/tests/RegistryFixture.h"

#include "options/OptionsFile.h"

#include "core/Registry.h"
#include "core/RovOption.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>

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

// Bytes this process has read so far, whatever read them.
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

TEST_F(OptionsFileTest, AFileOfAnotherKindIsRefusedAfterItsHeader)
{
    // A large file that is not an options file: only its first bytes are read.
    std::filesystem::create_directories(dir_ / "data");
    {
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an options file");
        ASSERT_TRUE(file.resize(64 << 20));
    }
    const long long before = BytesRead();
    ASSERT_GE(before, 0);
    CRovOption target;
    EXPECT_EQ(ImportOptions(target, File()), ImportResult::Damaged);
    EXPECT_LT(BytesRead() - before, 1 << 20);
    EXPECT_EQ(target, CRovOption());
}

// An options file padded to the bound is read (and is damaged by what
// follows its archive); one byte more is told and not read.
TEST_F(OptionsFileTest, AnOptionsFileOverTheBoundIsToldAndNotRead)
{
    for (const auto& [size, result] : {std::pair{kMaxOptionsFileBytes, ImportResult::Damaged},
                                       std::pair{kMaxOptionsFileBytes + 1, ImportResult::TooLarge}}) {
        SCOPED_TRACE(size);
        CRovOption written;
        written.SetAppWindow(1);
        ASSERT_TRUE(ExportOptions(written, File()));
        {
            QFile file(File());
            ASSERT_TRUE(file.resize(size));
        }
        const long long before = BytesRead();
        ASSERT_GE(before, 0);
        CRovOption target;
        EXPECT_EQ(ImportOptions(target, File()), result);
        if (result == ImportResult::TooLarge) {
            EXPECT_LT(BytesRead() - before, 1 << 20);
        }
        EXPECT_EQ(target, CRovOption());
    }
}

TEST_F(OptionsFileTest, ANamedPipeIsNoOptionsFileAndIsNotWaitedFor)
{
    std::filesystem::create_directories(dir_ / "data");
    const QByteArray fifo = QFile::encodeName(File());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Should a reader wait on the pipe, this writer lets it go on with no
    // bytes, as often as one waits, until the test is done.
    const auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread writer([fifo, done] {
        while (!*done) {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
    });
    CRovOption target;
    const bool readable = OptionsFileReadable(File());
    const ImportResult imported = ImportOptions(target, File());
    *done = true;
    // A reader held open until the writer is done lets it go whenever it opens.
    const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    if (release < 0) {
        writer.detach();
        FAIL() << "the pipe cannot be opened";
    }
    writer.join();
    ::close(release);
    EXPECT_FALSE(readable);
    EXPECT_EQ(imported, ImportResult::NoFile);
    EXPECT_EQ(target, CRovOption());
}

}  // namespace
