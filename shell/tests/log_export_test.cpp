#include "shell/FormLogExport.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// A log server that writes what it delivers and records deletions.
struct FakeLogServer : ILogServer {
    std::vector<uint32_t> files{1234, 5, 3000000000u};
    std::vector<uint32_t> deleted;
    bool keyFails = false;
    std::optional<std::vector<uint8_t>> ListRegtypes() override { return std::vector<uint8_t>{0, 1, 7}; }
    std::optional<std::vector<uint32_t>> ListFiles(uint8_t reg) override
    {
        if (reg != 1 && reg != 7)
            return std::nullopt;
        return files;
    }
    static bool Write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    bool GetFileContent(uint8_t reg, uint32_t id, const QString& path) override
    {
        return Write(path, QByteArray("log ") + QByteArray::number(reg) + " " + QByteArray::number(id));
    }
    bool GetFileIVKey(uint8_t, uint32_t id, const QString& path) override
    {
        return !keyFails && Write(path, QByteArray("key ") + QByteArray::number(id));
    }
    bool DeleteFile(uint8_t, uint32_t id) override
    {
        deleted.push_back(id);
        files.erase(std::find(files.begin(), files.end(), id));
        return true;
    }
};

struct LogExportFixture : testing::Test {
    gui_test::Script script;
    FakeLogServer server;
    QTemporaryDir dir;
    std::unique_ptr<CFormLogExport> form;

    void Make(const QString& viewer = QStringLiteral("/usr/bin/sevrin"))
    {
        form = std::make_unique<CFormLogExport>(&server, viewer);
        form->OnInitialUpdate();
        form->show();
    }
    QComboBox* Registers() { return gui::ctrl<QComboBox>(form.get(), 5001); }
    QListWidget* Files() { return gui::ctrl<QListWidget>(form.get(), 5002); }
    QPushButton* Button(int id) { return gui::ctrl<QPushButton>(form.get(), id); }
    void Select(std::initializer_list<int> rows)
    {
        Files()->clearSelection();
        for (int row : rows)
            Files()->item(row)->setSelected(true);
    }
    QString Read(const QString& name)
    {
        QFile f(QDir(dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace

TEST_F(LogExportFixture, RegistersFilesAndButtons)
{
    Make();
    ASSERT_EQ(Registers()->count(), 2);
    EXPECT_EQ(Registers()->itemText(0), "Rejestr bezpieczeństwa");
    EXPECT_EQ(Registers()->itemText(1), "REG007");
    EXPECT_EQ(Registers()->currentIndex(), -1);
    EXPECT_FALSE(Button(5003)->isEnabled());
    EXPECT_FALSE(Button(5004)->isEnabled());
    EXPECT_TRUE(Button(5004)->isVisible());

    Registers()->setCurrentIndex(1);
    ASSERT_EQ(Files()->count(), 3);
    EXPECT_EQ(Files()->item(0)->text(), "0000001234.log");
    EXPECT_EQ(Files()->item(2)->text(), "3000000000.log");
    Select({0});
    EXPECT_TRUE(Button(5003)->isEnabled());
    EXPECT_TRUE(Button(5004)->isEnabled());
    EXPECT_EQ(Button(5005)->text(), "Usuń plik");
    Select({0, 1});
    EXPECT_FALSE(Button(5004)->isEnabled());
    EXPECT_EQ(Button(5005)->text(), "Usuń pliki");
}

TEST_F(LogExportFixture, ViewerHiddenWithoutPath)
{
    Make(QString());
    EXPECT_FALSE(Button(5004)->isVisible());
}

TEST_F(LogExportFixture, SavesLogAndKeyAndStartsViewerWithArgumentList)
{
    Make();
    Registers()->setCurrentIndex(0);
    Select({0});
    script.Folder(dir.path()).Start(true);
    form->OnExportViewer();
    EXPECT_EQ(Read("0000001234.log"), "log 1 1234");
    EXPECT_EQ(Read("0000001234.key"), "key 1234");
    const auto start = script.Seen().back();
    EXPECT_EQ(start.kind, gui_test::Kind::Start);
    EXPECT_EQ(start.text, "/usr/bin/sevrin");
    EXPECT_EQ(start.args, (QStringList{QDir(dir.path()).filePath("0000001234.log"),
                                       QDir(dir.path()).filePath("0000001234.key")}));
}

TEST_F(LogExportFixture, FailedKeyStartsNoViewer)
{
    Make();
    server.keyFails = true;
    Registers()->setCurrentIndex(0);
    Select({1});
    script.Folder(dir.path()).MessageBox(IDOK, GetResString(IDS_LOG_KEY_FAILED));
    form->OnExportViewer();
    EXPECT_EQ(Read("0000000005.log"), "log 1 5");
    EXPECT_TRUE(Read("0000000005.key").isEmpty());
}

TEST_F(LogExportFixture, ExistingFilesNotOverwrittenSilently)
{
    Make();
    Registers()->setCurrentIndex(0);
    ASSERT_TRUE(FakeLogServer::Write(QDir(dir.path()).filePath("0000000005.key"), "mine"));
    Select({1, 0});
    script.Folder(dir.path()).MessageBox(IDNO, "0000000005.key").MessageBox(IDOK, "1 z 2");
    EXPECT_FALSE(form->OnExportFile());
    EXPECT_EQ(Read("0000000005.key"), "mine");
    EXPECT_EQ(Read("0000001234.log"), "log 1 1234");
    EXPECT_EQ(script.Seen()[1].type & MB_DEFBUTTON2, MB_DEFBUTTON2);
}

TEST_F(LogExportFixture, DeleteAsksWithCountDefaultNo)
{
    Make();
    Registers()->setCurrentIndex(0);
    Select({0, 2});
    script.MessageBox(IDNO, "2 plików");
    form->OnDelete();
    EXPECT_TRUE(server.deleted.empty());
    EXPECT_EQ(script.Seen()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);

    script.MessageBox(IDYES, "2 plików").MessageBox(IDOK, "2 logów");
    form->OnDelete();
    EXPECT_EQ(server.deleted, (std::vector<uint32_t>{1234, 3000000000u}));
    ASSERT_EQ(Files()->count(), 1);
    EXPECT_EQ(Files()->item(0)->text(), "0000000005.log");
}

TEST_F(LogExportFixture, DataCheckWithoutRegister)
{
    Make();
    script.MessageBox(IDOK, GetResString(IDS_LOG_NO_REGISTER));
    EXPECT_FALSE(form->OnExportFile());
}

TEST(LogExportNames, UnsignedIdentifiers)
{
    EXPECT_EQ(LogFileBaseName(1234), "0000001234");
    EXPECT_EQ(LogFileBaseName(4294967295u), "4294967295");
    EXPECT_EQ(RegisterText(2), "Rejestr aktywności");
}
