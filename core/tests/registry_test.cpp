/*
 * Runs CRegistry through its typed reads, writes, enumeration, deletion and key copying. The
 * fixture pairs a TempRegistry with one CRegistry whose base path is already set, so the subkeys
 * in the tests are relative to that base. Values are mostly written through the class and read
 * back through the same object or through a second one with another base or root. Raw win:: calls
 * with the full key path are used where the stored bytes themselves matter. The copy tests go from
 * the machine root to the user root, and the last one makes the database refuse a row halfway.
 */
#include "TestSupport.h"

#include "core/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include <array>
#include <vector>

namespace {

class RegistryObject : public ::testing::Test {
protected:
    RegistryObject() { reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel")); }

    // Asks for rising indices from 0 until EnumSubKey fails, so a missing key and a key without
    // subkeys both give an empty list. It works on reg, so a test must first point reg at the base
    // it wants listed.
    QStringList SubKeys(QStringView subkey)
    {
        QStringList names;
        QString name;
        for (uint32_t i = 0; reg.EnumSubKey(subkey, i, name); ++i)
            names << name;
        return names;
    }

    // Declared before reg, so it is built first and destroyed last; reg exists only while the
    // temporary registry does.
    TempRegistry temp;
    CRegistry reg;
};

} // namespace

TEST_F(RegistryObject, TypedReadsGiveTheDefaultForWrongTypesAndSizes)
{
    // Three bytes are too few for a DWORD, which lets the same array serve as binary data here and
    // as a DWORD of the wrong size at the end.
    const uint8_t three[3] = {1, 2, 3};
    ASSERT_TRUE(reg.WriteString(u"K", u"Text", QStringLiteral("12")));
    ASSERT_TRUE(reg.WriteDword(u"K", u"Number", 0x11223344));
    ASSERT_TRUE(reg.WriteData(u"K", u"Short", three, 3));
    // A null pointer with length 0 is a legal write: the value then exists, but with no bytes.
    ASSERT_TRUE(reg.WriteData(u"K", u"Empty", nullptr, 0));

    // Written as Number and read as number: value names are matched without regard to case.
    EXPECT_EQ(reg.ReadDword(u"K", u"number", 5), 0x11223344u);
    // Each row is one stored value seen through all three readers. A reader does not convert: the
    // text 12 read as a DWORD gives the default 5, not 12.
    struct Case {
        const char16_t* name;
        uint32_t dword;
        QString text;
        uint32_t dataSize;
    } cases[] = {
        // name        ReadDword  ReadString       ReadData
        {u"Text", 5, QStringLiteral("12"), 0},
        {u"Number", 0x11223344, QStringLiteral("def"), 0},
        {u"Short", 5, QStringLiteral("def"), 3},
        {u"Empty", 5, QStringLiteral("def"), 0},
        {u"Missing", 5, QStringLiteral("def"), 0},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(reg.ReadDword(u"K", name, 5), c.dword) << name.toStdString();
        EXPECT_EQ(reg.ReadString(u"K", name, QStringLiteral("def")), c.text) << name.toStdString();
        // Eight bytes exceed every value stored above (the text 12 takes four as UTF-16), so a
        // result of 0 comes from the type or from missing bytes, not from lack of room.
        uint8_t buf[8] = {};
        EXPECT_EQ(reg.ReadData(u"K", name, buf, sizeof buf), c.dataSize) << name.toStdString();
    }
    // The nines tell an untouched buffer from one that was partly filled with 1, 2 before the size
    // was refused.
    uint8_t small[2] = {9, 9};
    EXPECT_EQ(reg.ReadData(u"K", u"Short", small, 2), 0u);  // too large for the buffer: nothing
    EXPECT_EQ(small[0], 9);
    // A DWORD value of another size.
    ASSERT_EQ(win::RegSetKeyValue(win::HKEY_CURRENT_USER, u"Software\\Halvor\\Tarnel\\K", u"Odd", win::REG_DWORD,
                                  std::span<const uint8_t>(three, 3)),
              win::ERROR_SUCCESS);
    // The type is right here and only the length of three bytes is wrong, so this covers the size
    // check apart from the type check.
    EXPECT_EQ(reg.ReadDword(u"K", u"Odd", 5), 5u);
}

TEST_F(RegistryObject, StringsAreCutToTheBufferAndDefaultsLeaveRoomForATerminator)
{
    const QString longText(300, u'x');
    ASSERT_TRUE(reg.WriteString(u"S", u"Long", longText));
    // Without a size argument 255 of the 300 characters come back, and the call still succeeds; a
    // caller that expects longer text must pass a size, as the next line does.
    EXPECT_EQ(reg.ReadString(u"S", u"Long"), longText.left(255));
    EXPECT_EQ(reg.ReadString(u"S", u"Long", std::nullopt, 1000), longText);
    // The size also limits the default: 8 bytes are four UTF-16 units, and one kept for the
    // terminator leaves abc.
    EXPECT_EQ(reg.ReadString(u"S", u"Missing", QStringLiteral("abcdef"), 8), QStringLiteral("abc"));
    EXPECT_EQ(reg.ReadString(u"S", u"Missing", QString()), QString());
    EXPECT_EQ(reg.ReadString(u"S", u"Missing"), QString());

    // Stored as given: without a terminator; a terminator stored by others ends the text.
    win::RegValue v;
    ASSERT_EQ(win::RegGetValue(win::HKEY_CURRENT_USER, u"Software\\Halvor\\Tarnel\\S", u"Long", v),
              win::ERROR_SUCCESS);
    // 300 characters of two bytes each make 600; a stored terminator would make it 602.
    EXPECT_EQ(v.data.size(), 600u);
    const char16_t withZero[] = u"ab\0cd";
    // Ten bytes cover a, b, zero, c, d and leave out the terminator that the literal itself adds,
    // so the zero in the middle is the only one stored.
    ASSERT_EQ(win::RegSetKeyValue(win::HKEY_CURRENT_USER, u"Software\\Halvor\\Tarnel\\S", u"Z", win::REG_SZ,
                                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(withZero), 10)),
              win::ERROR_SUCCESS);
    EXPECT_EQ(reg.ReadString(u"S", u"Z"), QStringLiteral("ab"));
}

TEST_F(RegistryObject, TheStoredLengthDecidesBetweenEmptyTextAndDefault)
{
    // The bytes are UTF-16 with the low byte first. A single byte holds no whole character, yet
    // its length is not 0, so the answer is empty text; only the row with no bytes falls back to
    // def.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        QString text;
    } cases[] = {
        {"only a terminator", {0, 0}, QString()},
        {"starts with a zero", {0, 0, 'a', 0}, QString()},
        {"a single byte", {'a'}, QString()},
        {"no bytes", {}, QStringLiteral("def")},
        {"text", {'a', 0, 0, 0}, QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same value, so a row sees just its own bytes. The class's own
        // writer is bypassed because it could not store a half character.
        ASSERT_EQ(win::RegSetKeyValue(win::HKEY_CURRENT_USER, u"Software\\Halvor\\Tarnel\\E", u"V", win::REG_SZ,
                                      std::span<const uint8_t>(c.data)),
                  win::ERROR_SUCCESS);
        EXPECT_EQ(reg.ReadString(u"E", u"V", QStringLiteral("def")), c.text) << c.what;
    }
}

TEST_F(RegistryObject, KeyPathsJoinBaseAndSubkey)
{
    // Exactly one backslash must stand between base and subkey: a leading one in the subkey is not
    // doubled, and an empty subkey adds none at the end.
    struct Case {
        QString base, subkey, full;
    } cases[] = {
        {QStringLiteral("A\\B"), QStringLiteral("C"), QStringLiteral("A\\B\\C")},
        {QStringLiteral("A\\B"), QStringLiteral("\\C"), QStringLiteral("A\\B\\C")},
        {QStringLiteral("A\\B"), QString(), QStringLiteral("A\\B")},
        {QStringLiteral("A"), QStringLiteral("C\\D"), QStringLiteral("A\\C\\D")},
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        reg.SetBasePath(c.base);
        // The first two rows name the same key, so every row writes a new number; the second must
        // read 2, and a 1 left from the first would fail.
        ASSERT_TRUE(reg.WriteDword(c.subkey, u"V", ++n));
        // A second object with the full path as its base and an empty subkey reaches the key
        // without any joining, which makes it an independent check of where the write went.
        CRegistry direct;
        direct.SetBasePath(c.full);
        EXPECT_EQ(direct.ReadDword(QString(), u"V", 0), n) << c.full.toStdString();
    }
}

TEST_F(RegistryObject, RootsAreSeparate)
{
    // The root can be switched on a live object while the base path stays. The same path and name
    // under the user root must then give the default 0, not the 1 stored for the machine.
    reg.SetRoot(win::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.WriteDword(u"R", u"V", 1));
    reg.SetRoot(win::HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadDword(u"R", u"V", 0), 0u);
}

TEST_F(RegistryObject, EnumeratesDeletesAndCreates)
{
    for (const char16_t* name : {u"Beta", u"alpha", u"Gamma"})
        ASSERT_TRUE(reg.CreateKey(QStringLiteral("Cfg\\") + QString::fromUtf16(name)));
    // The listing is sorted without regard to case: by plain character codes Beta and Gamma would
    // come before alpha.
    const QStringList all{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    EXPECT_EQ(SubKeys(u"Cfg"), all);
    EXPECT_EQ(SubKeys(u"Cfg"), all);  // starting again at 0 lists them again

    QString name;
    CRegistry fresh;
    int32_t error = 0;
    EXPECT_FALSE(fresh.EnumSubKey(u"Cfg", 1, name, &error));  // a first index other than 0
    EXPECT_FALSE(reg.EnumSubKey(u"Nothing", 0, name, &error));
    EXPECT_EQ(error, win::ERROR_FILE_NOT_FOUND);

    // The write creates the missing keys Beta\\Deep and Deeper on the way, so the next call has to
    // delete a key that has descendants. It also names the key in lower case.
    ASSERT_TRUE(reg.WriteDword(u"Cfg\\Beta\\Deep\\Deeper", u"V", 1));
    ASSERT_TRUE(reg.DeleteKey(u"cfg\\beta"));
    EXPECT_EQ(SubKeys(u"Cfg"), (QStringList{QStringLiteral("alpha"), QStringLiteral("Gamma")}));
    // Deleting a key that is already gone is reported as a failure with its own code, not passed
    // over as done.
    EXPECT_FALSE(reg.DeleteKey(u"Cfg\\Beta", &error));
    EXPECT_EQ(error, win::ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(reg.WriteDword(u"Cfg\\alpha", u"V", 1));
    EXPECT_TRUE(reg.DeleteValue(u"Cfg\\alpha", u"v"));
    // The default 7 differs from the stored 1, so it proves that the value is gone although it was
    // deleted under the name v.
    EXPECT_EQ(reg.ReadDword(u"Cfg\\alpha", u"V", 7), 7u);
    EXPECT_FALSE(reg.DeleteValue(u"Cfg\\New", u"V", &error));
    EXPECT_TRUE(SubKeys(u"Cfg").contains(QStringLiteral("New")));  // the key is created on the way
}

TEST_F(RegistryObject, CopiesAProfileFromTheMachineToTheUser)
{
    CRegistry machine;
    machine.SetRoot(win::HKEY_LOCAL_MACHINE);
    machine.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration"));
    ASSERT_TRUE(machine.WriteString(u"Prof", u"Host", QStringLiteral("ca.example")));
    ASSERT_TRUE(machine.WriteDword(u"Prof\\SSL", u"Port", 4502));
    // A large binary value in a nested key checks that the copy carries whole contents and goes
    // down into subkeys.
    std::array<uint8_t, 2000> cert;
    cert.fill(0x30);
    ASSERT_TRUE(machine.WriteData(u"Prof\\SSL", u"Cert", cert.data(), cert.size()));

    CRegistry user;
    const QString parent = QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Configuration");
    // The user object has no base path yet, so the parent given here decides where the copy lands;
    // the base set on the next line serves just the reads.
    ASSERT_TRUE(machine.CopyKey(parent, user, QStringLiteral("Prof")));
    user.SetBasePath(parent);
    EXPECT_EQ(user.ReadString(u"Prof", u"Host"), QStringLiteral("ca.example"));
    EXPECT_EQ(user.ReadDword(u"Prof\\SSL", u"Port", 0), 4502u);
    std::array<uint8_t, 2000> read{};
    EXPECT_EQ(user.ReadData(u"Prof\\SSL", u"Cert", read.data(), read.size()), 2000u);
    EXPECT_EQ(read, cert);

    // Beside itself, into the same root and parent: no growth.
    ASSERT_TRUE(user.CopyKey(parent, user, QStringLiteral("Prof")));
    // The helper SubKeys lists through reg, so reg is moved to the copied profile's parent. SSL
    // must still be the single subkey; a copy placed inside its own source would show up as
    // another.
    reg.SetBasePath(parent);
    EXPECT_EQ(SubKeys(u"Prof"), QStringList{QStringLiteral("SSL")});

    int32_t error = 0;
    EXPECT_FALSE(machine.CopyKey(parent, user, QStringLiteral("Missing"), &error));
    EXPECT_EQ(error, win::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryObject, CopyThatFailsPartWayLeavesNoHalfCopiedKey)
{
    CRegistry machine;
    machine.SetRoot(win::HKEY_LOCAL_MACHINE);
    machine.SetBasePath(QStringLiteral("Cfg"));
    // The refused key lies between two ordinary ones, so the copy has something to write before
    // the failure and something left after it.
    for (const char16_t* sub : {u"Prof\\A", u"Prof\\Poison", u"Prof\\Z"})
        ASSERT_TRUE(machine.WriteDword(QString::fromUtf16(sub), u"V", 1));
    // An empty subkey creates the base key itself. This touches the user root before its database
    // is opened directly: the trigger needs an existing keys table, and sqlite3_open would make an
    // empty file if none were there.
    ASSERT_TRUE(reg.CreateKey(QString()));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((temp.Dir() / "user.db").c_str(), &db), SQLITE_OK);
    // The trigger becomes part of the database file, so it still applies after this connection is
    // closed and makes the insert of Poison fail in the copy below. The machine keys were written
    // earlier and belong to the other root.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = 'Poison'"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    CRegistry user;
    EXPECT_FALSE(machine.CopyKey(QStringLiteral("Cfg"), user, QStringLiteral("Prof")));
    user.SetBasePath(QStringLiteral("Cfg"));
    QString name;
    // No subkey at all may remain under Cfg: neither Prof itself nor the part that was copied
    // before the refusal.
    EXPECT_FALSE(user.EnumSubKey(QString(), 0, name));
}
