// Publication channels against the demo server: a channel of each kind is
// made through its dialog, read back equal, changed without retyping its
// password and assigned to a policy; the form refuses bad numbers with its
// message and focus; the channel list's commands follow their enabling rules.
#include "../../lists/tests/ShownList.h"
#include "../../shell/tests/ShellSession.h"
#include "../../testing/gateway/demo/src/Store.h"

#include "policies/Commands.h"
#include "policies/DlgPolicyPublisher.h"
#include "policies/DlgPubChannel.h"
#include "policies/PubChannel.h"
#include "policies/PublicationCommands.h"

#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// Pending events are handled first so that layout and contents are up to date when the widget is
// grabbed.
void ShotChannel(QWidget& widget, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(widget.grab(), name);
}

// A channel of the kind that passes every check.
PubChannel Valid(int kind)
{
    // Fields of all the kinds are filled at once, so the same channel passes whichever kind is set
    // and a test can spoil a single field.
    PubChannel c;
    c.kind = kind;
    // Type 2 needs no profile and mode 1 no schedule. Type 1 without a profile and mode 2 without
    // a schedule are refused in the cases below.
    c.type = 2;
    c.mode = 1;
    c.name = u"Kanał"_s;
    c.retryCount = u"1"_s;
    c.retryInterval = u"60"_s;
    c.fileName = u"crl.der"_s;
    c.path = u"/pub"_s;
    c.server = u"serwer.example"_s;
    c.port = u"21"_s;
    c.user = u"jan"_s;
    c.password = u"tajne"_s;
    c.senderDomain = c.senderAddress = c.recipient = c.attachment = c.subject = c.message = u"x"_s;
    c.appAddress = c.dataFieldName = c.dataName = c.response = u"x"_s;
    c.baseDn = c.attributeType = c.nameTemplate = u"x"_s;
    // The module must be an absolute path inside the permitted folder; a bare file name is
    // refused.
    c.module = u"/usr/lib/tarnel/publication/libpub.so"_s;
    return c;
}

// Each case spoils a valid channel and expects the first refusal, as a message together with the
// control to be corrected.
TEST(PubChannelCheck, FirstRefusalWithItsControl)
{
    struct Case {
        const char* what;
        int kind;
        // Applied to a fresh valid channel, so no case sees the changes of another.
        std::function<void(PubChannel&)> change;
        uint32_t message;
        int control;
    };
    // The first case also clears the name, yet expects the type's message, which fixes the order.
    // Numbers sit just outside their limits: 32768 retries against 32767, 2147483648 seconds
    // against 2147483647. Port 4294967317 is 2^32 + 21 and would pass as port 21 if cut to 32
    // bits. The climbing module path begins with the permitted folder but resolves to
    // /usr/tmp/x.so, so comparing the beginning alone would not be enough.
    const Case cases[] = {
        {"no type", kPubFtp, [](PubChannel& c) { c.type = -1; c.name.clear(); }, IDS_PUB_NO_TYPE, 22699},
        {"type 1 without profile", kPubFtp, [](PubChannel& c) { c.type = 1; }, IDS_PUB_NO_PROFILE, 22700},
        {"no mode", kPubLocal, [](PubChannel& c) { c.mode = -1; }, IDS_PUB_NO_MODE, 22793},
        {"scheduled, empty", kPubLocal, [](PubChannel& c) { c.mode = 2; }, IDS_PUB_NO_SCHEDULE, 29528},
        {"no name", kPubApi, [](PubChannel& c) { c.name.clear(); }, IDS_PUB_NO_NAME, 22312},
        {"retries empty", kPubLocal, [](PubChannel& c) { c.retryCount.clear(); }, IDS_PUB_NO_RETRY_COUNT, 22313},
        {"retries not a number", kPubLocal, [](PubChannel& c) { c.retryCount = u"abc"_s; }, IDS_PUB_BAD_RETRY_COUNT,
         22313},
        {"retries negative", kPubLocal, [](PubChannel& c) { c.retryCount = u"-1"_s; }, IDS_PUB_BAD_RETRY_COUNT, 22313},
        {"retries too many", kPubLocal, [](PubChannel& c) { c.retryCount = u"32768"_s; }, IDS_PUB_BAD_RETRY_COUNT,
         22313},
        {"interval empty", kPubLocal, [](PubChannel& c) { c.retryInterval.clear(); }, IDS_PUB_NO_RETRY_INTERVAL,
         22315},
        {"interval beyond 32 bits", kPubLocal, [](PubChannel& c) { c.retryInterval = u"2147483648"_s; },
         IDS_PUB_BAD_RETRY_INTERVAL, 22315},
        {"interval far beyond", kPubLocal, [](PubChannel& c) { c.retryInterval = u"99999999999999999999"_s; },
         IDS_PUB_BAD_RETRY_INTERVAL, 22315},
        {"local: no path", kPubLocal, [](PubChannel& c) { c.path.clear(); }, IDS_PUB_NO_PATH, 22319},
        {"ftp: port empty", kPubFtp, [](PubChannel& c) { c.port.clear(); }, IDS_PUB_NO_PORT, 22309},
        {"ftp: port 0", kPubFtp, [](PubChannel& c) { c.port = u"0"_s; }, IDS_PUB_BAD_PORT, 22309},
        {"ftp: port 65536", kPubFtp, [](PubChannel& c) { c.port = u"65536"_s; }, IDS_PUB_BAD_PORT, 22309},
        {"ftp: port wraps in 32 bits", kPubFtp, [](PubChannel& c) { c.port = u"4294967317"_s; }, IDS_PUB_BAD_PORT,
         22309},
        {"ftp: no password", kPubFtp, [](PubChannel& c) { c.password.clear(); }, IDS_PUB_NO_PASSWORD, 22311},
        {"ftp: TLS without CA", kPubFtp, [](PubChannel& c) { c.tls = true; }, IDS_PUB_NO_CA_CERT, 22325},
        {"ftp: verification without key", kPubFtp,
         [](PubChannel& c) {
             // The CA and the client certificate get a path so that only the key is missing. Any
             // text will do, since this check asks whether a path is given and doesn't open the
             // file.
             c.tls = c.verifyPeer = true;
             c.ca.path = c.clientCert.path = u"a"_s;
         },
         IDS_PUB_NO_CLIENT_KEY, 22328},
        {"smtp: no subject", kPubSmtp, [](PubChannel& c) { c.subject.clear(); }, IDS_PUB_NO_SUBJECT, 22330},
        {"http: no response, TLS off", kPubHttp, [](PubChannel& c) { c.response.clear(); }, IDS_PUB_NO_RESPONSE,
         22329},
        {"http: extra data without name", kPubHttp, [](PubChannel& c) { c.addExtraData = true; },
         IDS_PUB_NO_EXTRA_DATA_NAME, 22319},
        {"ldap: server certificate", kPubLdap,
         [](PubChannel& c) {
             // Here too the CA is filled, leaving the server certificate as the first thing
             // missing.
             c.tls = c.verifyServer = true;
             c.ca.path = u"a"_s;
         },
         IDS_PUB_NO_LDAP_SERVER_CERT, 22327},
        {"ldap: no template", kPubLdap, [](PubChannel& c) { c.nameTemplate.clear(); }, IDS_PUB_NO_NAME_TEMPLATE,
         22346},
        {"api: no module", kPubApi, [](PubChannel& c) { c.module.clear(); }, IDS_PUB_NO_MODULE, 22334},
        {"api: relative module", kPubApi, [](PubChannel& c) { c.module = u"libpub.so"_s; },
         IDS_PUB_MODULE_NOT_ALLOWED, 22334},
        {"api: module climbing out", kPubApi,
         [](PubChannel& c) { c.module = u"/usr/lib/tarnel/publication/../../../tmp/x.so"_s; },
         IDS_PUB_MODULE_NOT_ALLOWED, 22334},
    };
    // The unspoiled channels must pass first; otherwise a refusal below could come from Valid
    // instead of the case's change. The loop relies on the kinds being consecutive numbers.
    for (int kind = kPubLocal; kind <= kPubApi; ++kind)
        EXPECT_FALSE(CheckChannel(Valid(kind))) << kind;
    for (const Case& c : cases) {
        PubChannel channel = Valid(c.kind);
        c.change(channel);
        const auto r = CheckChannel(channel);
        // Fatal, because the result is dereferenced on the next lines.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->message, c.message) << c.what;
        EXPECT_EQ(r->control, c.control) << c.what;
    }
    // A loaded channel keeps the server's password without one typed.
    PubChannel loaded = Valid(kPubLdap);
    loaded.password.clear();
    // The empty password would be refused as in the FTP case above; this flag says that the server
    // holds one.
    loaded.passwordKept = true;
    EXPECT_FALSE(CheckChannel(loaded));
}

// The PEM files of a key pair and its certificate, made by openssl.
struct TlsFiles {
    // The directory removes its files when the struct is destroyed, so the paths are usable only
    // while the object lives.
    QTemporaryDir dir;
    QString cert, key, textFile;
    QByteArray certDer;
    // Must succeed before the other members are used. It needs the openssl program and returns
    // false when that can't be started, fails or takes longer than a minute.
    bool Make()
    {
        if (!dir.isValid())
            return false;
        cert = dir.filePath(u"cert.pem"_s);
        key = dir.filePath(u"key.pem"_s);
        textFile = dir.filePath(u"note.txt"_s);
        QProcess p;
        // With -x509 the request becomes a self-signed certificate, and -nodes leaves the key
        // without a passphrase, so nothing is prompted for.
        p.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-subj"_s,
                               u"/CN=Publikacja"_s, u"-days"_s, u"2"_s, u"-keyout"_s, key, u"-out"_s, cert});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        // Without -out the DER form goes to standard output, where it's read as the reference for
        // what the code under test makes of the PEM file.
        p.start(u"openssl"_s, {u"x509"_s, u"-in"_s, cert, u"-outform"_s, u"DER"_s});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        certDer = p.readAllStandardOutput();
        QFile note(textFile);
        // The note is a readable file that holds no certificate, used to tell a parsing failure
        // from a missing file.
        return note.open(QIODevice::WriteOnly) && note.write("not a certificate\n") > 0 && !certDer.isEmpty();
    }
};

// Follows one channel through its switches: TLS off, TLS on, TLS with verification, then
// unreadable files and finally an item kept from the server.
TEST(PubChannelTls, FilesReadAsTheSwitchesSay)
{
    TlsFiles files;
    ASSERT_TRUE(files.Make());
    PubChannel c = Valid(kPubFtp);
    c.ca.path = c.clientCert.path = files.cert;
    c.clientKey.path = files.key;
    // ReadTlsBytes returns nothing on success and a message id on failure, so the good cases below
    // expect false.
    PubTlsBytes bytes;
    // TLS off: nothing read, whatever the paths.
    EXPECT_FALSE(ReadTlsBytes(c, bytes));
    EXPECT_TRUE(bytes.ca.isEmpty() && bytes.clientCert.isEmpty() && bytes.clientKey.isEmpty());
    // TLS on: the CA only; with verification all three, PEM sent as DER.
    c.tls = true;
    EXPECT_FALSE(ReadTlsBytes(c, bytes));
    EXPECT_EQ(bytes.ca, files.certDer);
    EXPECT_TRUE(bytes.clientCert.isEmpty());
    EXPECT_TRUE(bytes.clientKey.isEmpty());
    // Without verification the client's files are not read, not even when
    // they could not be.
    for (PubTlsItem PubChannel::* item : {&PubChannel::clientCert, &PubChannel::clientKey}) {
        // The text file can't be read as a certificate or a key, so success shows that the item
        // was left alone.
        PubChannel unread = c;
        (unread.*item).path = files.textFile;
        EXPECT_FALSE(ReadTlsBytes(unread, bytes));
        EXPECT_TRUE(bytes.clientCert.isEmpty() && bytes.clientKey.isEmpty());
    }
    c.verifyPeer = true;
    EXPECT_FALSE(ReadTlsBytes(c, bytes));
    EXPECT_EQ(bytes.clientCert, files.certDer);
    // Only presence is checked, since Make prepares no DER form of the key to compare with.
    EXPECT_FALSE(bytes.clientKey.isEmpty());
    // Unreadable items name themselves; a certificate is no key.
    const struct {
        PubTlsItem PubChannel::* item;
        QString path;
        uint32_t message;
    } failures[] = {{&PubChannel::ca, files.textFile, IDS_PUB_CA_CERT_READ_ERROR},
                    {&PubChannel::clientCert, files.dir.filePath(u"none.pem"_s), IDS_PUB_USER_CERT_READ_ERROR},
                    {&PubChannel::clientKey, files.cert, IDS_PUB_USER_KEY_READ_ERROR}};
    // Each copy starts from the channel that has just been read successfully, so the replaced path
    // is the only possible cause of the failure. The three causes differ: a file of another
    // content, a missing file, and a certificate in the key's place.
    for (const auto& f : failures) {
        PubChannel bad = c;
        (bad.*f.item).path = f.path;
        // An unexpected success becomes 0 and fails the comparison with the message id, where
        // dereferencing an empty result would be undefined.
        EXPECT_EQ(ReadTlsBytes(bad, bytes).value_or(0), f.message) << f.path.toStdString();
    }
    // Kept items send what the server gave, untouched.
    c.ca = {u"x"_s, true, QByteArray("stored")};
    // The stored bytes are no certificate and x is no prepared file, so success means that a kept
    // item skips both the reading and the conversion.
    EXPECT_FALSE(ReadTlsBytes(c, bytes));
    EXPECT_EQ(bytes.ca, QByteArray("stored"));
}

// Accepts either kind of text control, so a table of ids and texts can mix one-line and multi-line
// boxes. An id with neither is reported, but the caller goes on.
void SetText(QDialog& d, int id, const QString& text)
{
    if (auto* edit = gui::ctrl<QLineEdit>(&d, id)) {
        edit->setText(text);
        // setText emits textChanged only. The signal for a user's edit is sent by hand so that a
        // dialog listening for it reacts as to typing.
        emit edit->textEdited(text);
    } else if (auto* plain = gui::ctrl<QPlainTextEdit>(&d, id)) {
        plain->setPlainText(text);
    } else {
        ADD_FAILURE() << "no edit " << id;
    }
}

// A missing control gives a marker text instead of an empty one, so it can't pass where an empty
// box is expected.
QString TextIn(QDialog& d, int id)
{
    if (auto* edit = gui::ctrl<QLineEdit>(&d, id))
        return edit->text();
    if (auto* plain = gui::ctrl<QPlainTextEdit>(&d, id))
        return plain->toPlainText();
    return u"<none>"_s;
}

// Chooses by the entry's data, which doesn't depend on the language or the order of the list. The
// assertions return from this helper only, so after a failure the calling test continues.
void ChooseChannelData(QDialog& d, int id, int data)
{
    auto* combo = gui::ctrl<QComboBox>(&d, id);
    ASSERT_TRUE(combo) << id;
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << id << " " << data;
    combo->setCurrentIndex(index);
    // setCurrentIndex doesn't emit activated, which stands for a choice made by the user, so it's
    // sent by hand.
    emit combo->activated(index);
}

// Clicks only an unticked box, so a box that is already on stays on. A disabled box ignores
// click(), which means that a box enabled by another must come after it in a list of ticks.
void Tick(QDialog& d, int id)
{
    auto* box = gui::ctrl<QCheckBox>(&d, id);
    ASSERT_TRUE(box) << id;
    if (!box->isChecked())
        box->click();
}

void ClickOkButton(QDialog& d)
{
    QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
}

// One channel as typed: its form, header and the kind's texts and boxes.
struct KindRow {
    int kind;
    // Class name of the dialog under which the script waits for it.
    const char* dialog;
    // A profile of -1 means that the row's type uses none and the profile box is left alone.
    int type, profile, mode;
    const char* schedule;
    // Control ids with the text to enter. The same list is used again to check what the
    // modification dialog shows.
    std::vector<std::pair<int, QString>> texts;
    std::vector<int> ticks;
    bool tlsFiles; // the CA and, with a verification box ticked, the client files
};

// Opens sessions against a demo server whose store the tests can also read and fill directly. That
// lets them check what was really stored, including values that the client never gets back.
class Publication : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The handler table outlives a single test, so it's emptied before registering and again
        // in TearDown.
        lists::ClearListCommandHandlers();
        RegisterCommands();
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        // A test that stops while the interface is in English must not leave the next one in that
        // language.
        gui::SetUiLanguage(kLangPolish);
    }

    // Calls the handler itself without asking whether the command is enabled; at() throws for a
    // command that isn't registered.
    void Run(ShownList& s, CRovDoc& doc, int command)
    {
        lists::ListCommandContext ctx{*s.view, doc, *s.commands, command};
        lists::ListCommandHandlers().at(command)(ctx);
    }
    // Reads the server's store, not the client's view of it. An unknown id gives an empty map, on
    // which at() throws while [] yields an empty text.
    std::map<std::string, std::string> Stored(int id)
    {
        return server->demo->store().Load("PubChannel", id).value_or(std::map<std::string, std::string>{});
    }

    gui_test::Script script;
};

// Takes each kind through creation, a look at the store, the modification dialog and a second look
// at the store. Two of the channels are then assigned to policies, which needs them to have been
// created first.
TEST_F(Publication, EachKindMadeReadBackChangedAndAssigned)
{
    TlsFiles files;
    ASSERT_TRUE(files.Make());
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // The rows of type 1 name profile 1 and those of type 2 none. Only the FTP row uses mode 2,
    // with two schedule entries joined by a semicolon; the others leave the schedule empty. The
    // SMTP row fills in the client files without ticking verification, so they are expected not to
    // be sent.
    const KindRow rows[] = {
        {kPubLocal, "CDlgPubLocal", 2, -1, 1, "", {{22317, u"crl.der"_s}, {22319, u"/srv/pub"_s}}, {22320, 22371},
         false},
        {kPubFtp, "CDlgPubFtp", 1, 1, 2, "0 3 * * *;30 2 1-15 * 1-5",
         {{22317, u"%serial%.der"_s}, {22319, u"/pub"_s}, {22308, u"ftp.example.pl"_s}, {22309, u"2121"_s},
          {22310, u"jan"_s}, {22311, u"tajne-ftp"_s}},
         {22321, 21039, 22324}, true},
        {kPubSmtp, "CDlgPubSmtp", 1, 1, 1, "",
         {{22302, u"example.pl"_s}, {22303, u"ca@example.pl"_s}, {22304, u"crl@example.pl"_s},
          {22308, u"smtp.example.pl"_s}, {22309, u"587"_s}, {22310, u"ca"_s}, {22311, u"tajne-smtp"_s},
          {22305, u"lista.crl"_s}, {22330, u"Nowa lista"_s}, {22333, u"W załączniku\nlista CRL."_s}},
         {21039}, true},
        {kPubHttp, "CDlgPubHttp", 2, -1, 1, "",
         {{22308, u"www.example.pl"_s}, {22309, u"8080"_s}, {22321, u"/upload"_s}, {22323, u"file"_s},
          {22327, u"crl"_s}, {22317, u"lista.crl"_s}, {22329, u"200 OK"_s}, {22319, u"kind"_s}, {22320, u"crl"_s}},
         {21049}, false},
        {kPubLdap, "CDlgPubLdap", 2, -1, 1, "",
         {{22308, u"ldap.example.pl"_s}, {22309, u"636"_s}, {22310, u"cn=admin"_s}, {22311, u"tajne-ldap"_s},
          {22306, u"o=Example"_s}, {22307, u"certificateRevocationList"_s}, {22346, u"cn=%name%"_s},
          {22348, u"dn: o=Example\nchangetype: modify"_s}},
         {22322, 22344, 22345}, true},
        {kPubApi, "CDlgPubAPI", 2, -1, 1, "",
         {{22334, u"/usr/lib/tarnel/publication/libpub.so"_s}, {22335, u"--crl"_s}}, {}, false},
    };
    ShownList s(*doc, 0x100B);
    std::map<int, int> ids; // kind -> channel
    for (const KindRow& r : rows) {
        const QString name = u"Kanał %1"_s.arg(r.kind);
        // Capturing by reference is fine here, because DoModal runs the function within the same
        // pass of the loop.
        script.Dialog(QString::fromLatin1(r.dialog), [&](QDialog& d) {
            ChooseChannelData(d, 22699, r.type);
            if (r.profile > 0)
                ChooseChannelData(d, 22700, r.profile);
            ChooseChannelData(d, 22793, r.mode);
            SetText(d, 29528, QString::fromLatin1(r.schedule));
            SetText(d, 22312, name);
            SetText(d, 22318, u"Opis kanału"_s);
            for (const int id : r.ticks)
                Tick(d, id);
            for (const auto& [id, text] : r.texts)
                SetText(d, id, text);
            if (r.tlsFiles) {
                // One certificate serves as both the CA's and the client's, since this test
                // follows only how the files are read and stored.
                SetText(d, 22325, files.cert);
                SetText(d, 22326, files.cert);
                SetText(d, 22328, files.key);
            }
            if (r.kind == kPubLocal)
                ShotChannel(d, "pub_local_pl");
            ClickOkButton(d);
            // Reached after OK has been clicked. DoModal is expected to give Accepted, so that
            // result must come from the OK button and not from this value.
            return int(QDialog::Rejected);
        });
        const auto created = MakePubDialog(r.kind, doc.get(), false, nullptr);
        EXPECT_EQ(created->DoModal(), QDialog::Accepted) << r.kind;
        script.CheckDone();
        const int id = created->ChannelId();
        // The list was opened before this channel existed, and Select below needs its row.
        QTest::mouseClick(gui::ctrl<QPushButton>(s.view.get(), 11814), Qt::LeftButton);
        ASSERT_EQ(QString::fromStdString(Stored(id)["name"]), name) << r.kind;
        ids[r.kind] = id;
        const auto stored = Stored(id);
        EXPECT_EQ(stored.at("schedule"), r.schedule);
        // The store keeps certificates as hex text, so it's decoded before being compared with the
        // DER bytes.
        if (r.kind == kPubFtp) {
            // PEM sent as DER; the password and key kept by the server only.
            EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(stored.at("caCert"))), files.certDer);
            EXPECT_EQ(stored.at("password"), "tajne-ftp");
            EXPECT_FALSE(stored.at("clientKey").empty());
        }
        if (r.kind == kPubSmtp) {
            EXPECT_TRUE(stored.at("clientCert").empty()) << "no verification: no client certificate";
        }

        // Read back equal in the modification dialog; the password is never shown.
        const auto before = Stored(id);
        ASSERT_TRUE(s.Select(id));
        script.Dialog(QString::fromLatin1(r.dialog), [&](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22699)->currentData().toInt(), r.type) << r.kind;
            EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 22699)->isEnabled());
            // A box without a choice is turned into -1, the rows' mark for no profile. Its data
            // alone would convert to 0 and match nothing.
            EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22700)->currentIndex() < 0 ? -1
                                                                           : gui::ctrl<QComboBox>(&d, 22700)->currentData().toInt(),
                      r.profile);
            EXPECT_EQ(TextIn(d, 22312), name);
            EXPECT_EQ(TextIn(d, 29528), QString::fromLatin1(r.schedule));
            // Box 22311 holds the password and is the only one expected to come back empty.
            for (const auto& [id, text] : r.texts)
                EXPECT_EQ(TextIn(d, id), id == 22311 ? QString() : text) << r.kind << " " << id;
            for (const int id : r.ticks)
                EXPECT_TRUE(gui::ctrl<QCheckBox>(&d, id)->isChecked()) << r.kind << " " << id;
            if (r.tlsFiles) {
                // A stored certificate has no path to show, so the box carries this fixed text in
                // its place.
                EXPECT_EQ(TextIn(d, 22325), u"wartość binarna"_s);
            }
            if (r.kind == kPubFtp) {
                ShotChannel(d, "pub_ftp_modify_pl");
                // The stored CA certificate goes to the viewer; a key has no viewer.
                auto* view = gui::ctrl<QToolButton>(&d, 22341);
                EXPECT_TRUE(view && view->isEnabled());
                if (view)
                    QTest::mouseClick(view, Qt::LeftButton);
            }
            // A change of the description only: password and key stay.
            SetText(d, 22318, u"Zmieniony opis"_s);
            ClickOkButton(d);
            return int(QDialog::Rejected);
        });
        // Only the FTP row presses the view button, so only it queues the start of a viewer.
        if (r.kind == kPubFtp)
            script.Start(true);
        Run(s, *doc, kPubModify);
        script.CheckDone();
        auto after = Stored(id);
        EXPECT_EQ(after["description"], "Zmieniony opis") << r.kind;
        // With the old description put back, the two maps must be equal as a whole. This proves
        // that no other value changed, the unseen password and key included.
        after["description"] = before.at("description");
        EXPECT_EQ(after, before) << r.kind;
    }

    // The FTP channel (certificates of profile 1) to certificate policy 1,
    // the LDAP channel (CRLs) to CRL policy 1.
    struct Assign {
        int kind, policy, policyKind;
    };
    for (const Assign& a : {Assign{kPubFtp, 1, CDlgPolicyPublisher::kCertPolicy},
                            Assign{kPubLdap, 1, CDlgPolicyPublisher::kCrlPolicy}}) {
        const QString name = u"Kanał %1"_s.arg(a.kind);
        // The channel is matched by its full name, because the available list may hold others.
        script.Dialog(u"CDlgPolicyPublisher"_s, [&](QDialog& d) {
            auto* available = gui::ctrl<QListWidget>(&d, 22273);
            auto* assigned = gui::ctrl<QListWidget>(&d, 22274);
            auto* add = gui::ctrl<QPushButton>(&d, 22275);
            // Nothing may be assigned beforehand, since the counts below expect exactly the one
            // channel added here.
            EXPECT_EQ(assigned->count(), 0);
            const auto found = available->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << a.kind;
            if (found.isEmpty())
                return int(QDialog::Rejected);
            // The button follows the selection: off at first, on with a channel selected, and off
            // again once that channel has moved to the other list.
            EXPECT_FALSE(add->isEnabled());
            found[0]->setSelected(true);
            EXPECT_TRUE(add->isEnabled());
            ShotChannel(d, a.policyKind ? "pub_publisher_cert_pl" : "pub_publisher_crl_pl");
            QTest::mouseClick(add, Qt::LeftButton);
            EXPECT_EQ(assigned->count(), 1);
            EXPECT_EQ(assigned->item(assigned->count() - 1)->text(), name);
            EXPECT_FALSE(add->isEnabled());
            EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 22276)->isEnabled());
            return int(QDialog::Accepted);
        });
        CDlgPolicyPublisher dlg(doc.get(), a.policy, a.policyKind);
        dlg.DoModal();
        script.CheckDone();
        // Read back: assigned, and no longer offered.
        script.Dialog(u"CDlgPolicyPublisher"_s, [&](QDialog& d) {
            auto* assigned = gui::ctrl<QListWidget>(&d, 22274);
            EXPECT_EQ(assigned->count(), 1);
            EXPECT_TRUE(gui::ctrl<QListWidget>(&d, 22273)->findItems(name, Qt::MatchExactly).isEmpty());
            return int(QDialog::Accepted);
        });
        // A second dialog is built so that its lists are loaded anew instead of repeating the
        // state of the first.
        CDlgPolicyPublisher again(doc.get(), a.policy, a.policyKind);
        again.DoModal();
        script.CheckDone();
    }
    // An assigned channel is not deleted.
    ASSERT_TRUE(s.Select(ids[kPubLdap]));
    script.MessageBox(IDOK, u"Kanał publikacji nie został usunięty."_s);
    Run(s, *doc, kPubDelete);
    script.CheckDone();
}

// All the refusals happen in one open dialog, which must survive each of them and lead the user to
// the wrong box.
TEST_F(Publication, BadNumbersRefusedWithMessageAndFocus)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // The messages are written out in Polish, not taken by id, so the wording is tested as well.
    // 4294967297 is 2^32 + 1 and would pass as port 1 if cut to 32 bits, and 80a would pass as 80
    // if reading stopped at the letter.
    const struct {
        int control;
        const char* text;
        const char* message;
    } cases[] = {
        {22309, "", "Brak numeru portu"},
        {22309, "0", "Numer portu musi być liczbą od 1 do 65535"},
        {22309, "65536", "Numer portu musi być liczbą od 1 do 65535"},
        {22309, "4294967297", "Numer portu musi być liczbą od 1 do 65535"},
        {22309, "80a", "Numer portu musi być liczbą od 1 do 65535"},
        {22313, "", "Brak określonej ilości powtórzeń w przypadku błędu"},
        {22313, "x", "Ilość powtórzeń musi być liczbą od 0 do 32767"},
        {22313, "32768", "Ilość powtórzeń musi być liczbą od 0 do 32767"},
        {22315, "", "Brak określonego odstępu czasowego pomiędzy powtórzeniami"},
        {22315, "2147483648", "Odstęp czasowy musi być liczbą sekund od 0 do 2147483647"},
    };
    script.Dialog(u"CDlgPubLdap"_s, [&](QDialog& d) {
        // A new channel shows the defaults.
        EXPECT_EQ(TextIn(d, 22313), u"1"_s);
        EXPECT_EQ(TextIn(d, 22315), u"60"_s);
        EXPECT_EQ(TextIn(d, 22309), u"389"_s);
        // No type is preselected in a new channel, so one has to be chosen below before the
        // numbers can be tested.
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22699)->currentIndex(), -1);
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 22311)->echoMode(), QLineEdit::Password);
        ShotChannel(d, "pub_ldap_new_pl");
        ChooseChannelData(d, 22699, 2);
        ChooseChannelData(d, 22793, 1);
        SetText(d, 22312, u"Sprawdzany"_s);
        // Everything else the LDAP form requires is filled, so that only the number under test can
        // be refused.
        for (const auto& [id, text] : {std::pair{22308, u"ldap"_s}, {22310, u"u"_s}, {22311, u"p"_s},
                                       {22306, u"o=X"_s}, {22307, u"a"_s}, {22346, u"t"_s}})
            SetText(d, id, text);
        for (const auto& c : cases) {
            // All three numbers return to valid values before each case; otherwise the bad value
            // of an earlier row could be refused first.
            SetText(d, 22309, u"389"_s);
            SetText(d, 22313, u"1"_s);
            SetText(d, 22315, u"60"_s);
            SetText(d, c.control, QString::fromLatin1(c.text));
            ClickOkButton(d);
            EXPECT_TRUE(d.isVisible()) << c.text;
            // Asks for the application's focus, not the dialog's remembered one. No focus at all
            // counts as 0 and fails.
            EXPECT_EQ(QApplication::focusWidget() ? gui::CtrlId(QApplication::focusWidget()) : 0, c.control)
                << c.control << " " << c.text;
        }
        return int(QDialog::Rejected);
    });
    // The boxes open one after another while the dialog's function is still in its loop. One
    // answer for each row must therefore be queued, in the table's order, before DoModal starts.
    for (const auto& c : cases)
        script.MessageBox(IDOK, QString::fromUtf8(c.message));
    CDlgPubLdap dlg(doc.get(), false, nullptr);
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

// Checks first which commands are enabled and then runs them. The later steps change the demo
// channels: channel 1 is blocked and activated again, channel 2 is deleted.
TEST_F(Publication, ChannelCommandsFollowTheirRules)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    ShownList s(*doc, 0x100B);
    auto& commands = s.commands->Commands();
    // Without a selection only the new channels; row 1 active, row 2 blocked.
    const struct {
        // Zero stands for no selection. That row comes first because it relies on the list being
        // freshly opened.
        int selected;
        // Commands 1240 to 1245 create a channel of each kind. The others work on the selected
        // one: 1246 modifies, 1247 activates, 1248 blocks and 1249 deletes.
        std::vector<int> enabled, disabled;
    } table[] = {
        {0, {1240, 1241, 1242, 1243, 1244, 1245}, {1246, 1247, 1248, 1249}},
        {1, {1240, 1245, 1246, 1248, 1249}, {1247}},
        {2, {1240, 1245, 1246, 1247, 1249}, {1248}},
    };
    for (const auto& row : table) {
        if (row.selected) {
            ASSERT_TRUE(s.Select(row.selected));
        }
        for (const int id : row.enabled)
            EXPECT_TRUE(commands.IsEnabled(id)) << row.selected << " " << id;
        for (const int id : row.disabled)
            EXPECT_FALSE(commands.IsEnabled(id)) << row.selected << " " << id;
    }
    // Each new-channel command opens its kind's dialog.
    const char* dialogs[] = {"CDlgPubLocal", "CDlgPubFtp", "CDlgPubSmtp", "CDlgPubHttp", "CDlgPubLdap", "CDlgPubAPI"};
    // Command numbers and class names run in parallel, so 1240 opens CDlgPubLocal and 1244
    // CDlgPubLdap.
    for (int i = 0; i < 6; ++i) {
        script.Dialog(QString::fromLatin1(dialogs[i]), [](QDialog&) { return int(QDialog::Rejected); });
        ASSERT_TRUE(commands.Run(1240 + i));
        script.CheckDone();
    }
    // Modification of the demo LDAP channel: its kind asked, its values shown.
    ASSERT_TRUE(s.Select(1));
    script.Dialog(u"CDlgPubLdap"_s, [](QDialog& d) {
        EXPECT_EQ(TextIn(d, 22308), u"ldap.demo.example"_s);
        EXPECT_TRUE(TextIn(d, 22311).isEmpty());
        EXPECT_FALSE(gui::ctrl<QComboBox>(&d, 22700)->isEnabled());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Run(1246));
    script.CheckDone();
    // Blocking and activation, with the row's status shown.
    script.MessageBox(IDOK, u"Kanał publikacji o ID = 1 został zablokowany."_s);
    // Blocking has to come before activation, because activation is disabled while the channel is
    // active. The pair leaves the channel with the status it had.
    ASSERT_TRUE(commands.Run(1248));
    script.CheckDone();
    // The status is read from the server's store, so a list that merely displayed the change would
    // not pass.
    EXPECT_EQ(server->demo->store().Get("PubConf", 1)->status, kPubBlocked);
    ASSERT_TRUE(s.Select(1));
    script.MessageBox(IDOK, u"Kanał publikacji o ID = 1 został uaktywniony."_s);
    ASSERT_TRUE(commands.Run(1247));
    script.CheckDone();
    EXPECT_EQ(server->demo->store().Get("PubConf", 1)->status, kPubActive);
    // The status history of the channel.
    ASSERT_TRUE(s.Select(1));
    EXPECT_TRUE(commands.IsEnabled(1250));
    script.Dialog(u"CStatHist"_s, [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(commands.Run(1250));
    script.CheckDone();
    // Deletion removes the row at once.
    ASSERT_TRUE(s.Select(2));
    // Counted just before the deletion, so that the list must lose exactly one row without being
    // opened again.
    const int rows = s.view->Model().rowCount();
    ASSERT_TRUE(commands.Run(1249));
    EXPECT_EQ(s.view->Model().rowCount(), rows - 1);
    EXPECT_FALSE(server->demo->store().Get("PubConf", 2));

    // The policies' command opens the assignment of the selected policy.
    for (const auto& [kind, command] : {std::pair{lists::ListKind(0x1005), 1147}, {lists::ListKind(0x1004), 1137}}) {
        // List 0x1005 goes with command 1147 and certificate policies, list 0x1004 with 1137 and
        // CRL policies.
        ShownList p(*doc, kind);
        ASSERT_TRUE(p.Select(1));
        EXPECT_TRUE(p.commands->Commands().IsEnabled(command));
        // Both commands open the same dialog class, so only the end of the title tells which kind
        // of policy it was opened for.
        script.Dialog(u"CDlgPolicyPublisher"_s, [command](QDialog& d) {
            EXPECT_TRUE(d.windowTitle().endsWith(command == 1147 ? u" wydawania certyfikatów"_s
                                                                 : u" wydawania list CRL"_s));
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(p.commands->Commands().Run(command));
        script.CheckDone();
    }
}

TEST_F(Publication, DialogsInEnglish)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    for (int kind = kPubLocal; kind <= kPubApi; ++kind) {
        auto dlg = MakePubDialog(kind, doc.get(), false, nullptr);
        dlg->show();
        // The kind's number goes into the picture's name, so the pictures of different kinds don't
        // overwrite each other.
        ShotChannel(*dlg, ("pub_" + std::to_string(kind) + "_en").c_str());
        // A Polish word left in the title would show that the text was not translated.
        EXPECT_FALSE(dlg->windowTitle().contains(u"Konfiguracja"_s)) << kind;
    }
    CDlgPolicyPublisher publisher(doc.get(), 1, CDlgPolicyPublisher::kCertPolicy);
    publisher.show();
    ShotChannel(publisher, "pub_publisher_en");
    ASSERT_TRUE(gui::SetUiLanguage(kLangPolish));
    // Starts after the local kind, whose Polish picture is taken in the test that creates the
    // channels.
    for (int kind = kPubFtp; kind <= kPubApi; ++kind) {
        auto dlg = MakePubDialog(kind, doc.get(), false, nullptr);
        dlg->show();
        ShotChannel(*dlg, ("pub_" + std::to_string(kind) + "_pl").c_str());
    }
}

} // namespace

namespace {

// One dialog goes through a refusal and a success. The module passes the form's own check on the
// first click or not at all, but either way the entered values must remain for a second attempt.
TEST_F(Publication, ServerRefusalKeepsTheDialogOpen)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    script.Dialog(u"CDlgPubAPI"_s, [&](QDialog& d) {
        ChooseChannelData(d, 22699, 2);
        ChooseChannelData(d, 22793, 1);
        SetText(d, 22312, u"Moduł obcy"_s);
        // Well formed, but not in the server's module folder.
        SetText(d, 22334, u"/opt/other/libpub.so"_s);
        ClickOkButton(d);
        EXPECT_TRUE(d.isVisible());
        // The name must still be there, since the second attempt corrects only the module.
        EXPECT_EQ(TextIn(d, 22312), u"Moduł obcy"_s);
        SetText(d, 22334, u"/usr/lib/tarnel/publication/libpub.so"_s);
        ClickOkButton(d);
        return int(QDialog::Rejected);
    });
    // A single answer is queued, for the first OK; the second must succeed without this message.
    script.MessageBox(IDOK, u"Kanał konfiguracji nie został utworzony."_s);
    CDlgPubAPI dlg(doc.get(), false, nullptr);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    EXPECT_EQ(Stored(dlg.ChannelId())["module"], "/usr/lib/tarnel/publication/libpub.so");
}

// Three accounts try the same channel: the administrator changes it, the auditor may read but not
// write, and the operator can't even learn its kind.
TEST_F(Publication, OnlyAdministratorsChangeAndNobodyReadsSecrets)
{
    // The demo LDAP channel with a password, set by the administrator.
    {
        // The administrator's session is kept in its own block, so it's gone before the others are
        // opened.
        auto admin = OpenAs("admin");
        ASSERT_TRUE(admin);
        PubChannel c;
        // The channel is loaded first so that the change sends back its present values with only
        // the password added. These calls return 0 on success.
        ASSERT_EQ(LoadPubChannel(*admin, 1, kPubLdap, c), 0);
        c.password = u"tajne"_s;
        ASSERT_EQ(ModifyPubChannel(*admin, 1, c, PubTlsBytes{}), 0);
        EXPECT_EQ(Stored(1)["password"], "tajne");
    }
    auto auditor = OpenAs("auditor");
    ASSERT_TRUE(auditor);
    PubChannel read;
    ASSERT_EQ(LoadPubChannel(*auditor, 1, kPubLdap, read), 0);
    EXPECT_EQ(read.server, u"ldap.demo.example"_s);
    EXPECT_TRUE(read.password.isEmpty());
    // The auditor sends back just what was read, so the values give no ground for refusal; the
    // account does.
    EXPECT_NE(ModifyPubChannel(*auditor, 1, read, PubTlsBytes{}), 0);
    int id = 0;
    // A channel valid in every field, again leaving the account as the reason for the refusal.
    PubChannel api = Valid(kPubApi);
    EXPECT_NE(CreatePubChannel(*auditor, api, PubTlsBytes{}, id), 0);
    auto op = OpenAs("operator");
    ASSERT_TRUE(op);
    int kind = 0;
    EXPECT_NE(PubChannelKind(*op, 1, kind), 0);
    // The auditor's attempt carried an empty password. The stored one must not have been touched
    // by it.
    EXPECT_EQ(Stored(1)["password"], "tajne");
}

} // namespace

namespace {

// The tag editor must open with the box's text under the box's own title, and its result must go
// back to the same box.
TEST_F(Publication, TagButtonsEditTheirBoxes)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    const struct {
        // Button 22352 appears in two kinds and edits a different box in each: 22317 in the local
        // form and 22335 in the API form.
        int kind, button, edit;
        const char* title;
    } cases[] = {{kPubLocal, 22352, 22317, "Nazwa pliku"},
                 {kPubApi, 22352, 22335, "Parametry"},
                 {kPubSmtp, 22355, 22333, "Wiadomość"}};
    for (const auto& c : cases) {
        auto dlg = MakePubDialog(c.kind, doc.get(), false, nullptr);
        dlg->show();
        // The old text shows that the editor is given the current contents and that the result
        // replaces them.
        SetText(*dlg, c.edit, u"stary"_s);
        script.Dialog(u"CTagDlg"_s, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
            auto* rule = d.findChild<QPlainTextEdit*>(u"ruleEdit"_s);
            // The editor is looked up by object name and may be missing. That case is reported as
            // an empty text instead of dereferencing null.
            EXPECT_EQ(rule ? rule->toPlainText() : QString(), u"stary"_s);
            if (rule)
                rule->setPlainText(u"$(Serial).crl"_s);
            return int(QDialog::Accepted);
        });
        gui::ctrl<QToolButton>(dlg.get(), c.button)->click();
        script.CheckDone();
        EXPECT_EQ(TextIn(*dlg, c.edit), u"$(Serial).crl"_s) << c.kind;
    }
}

// A list row and the channel's details are stored separately, which lets the test make a row
// without details and one whose kind is 9, outside the known ones.
TEST_F(Publication, ModifyNeedsAKnownKind)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    gateway_demo::Store& store = server->demo->store();
    const struct {
        const char* kind; // stored kind; null: no stored channel
        const char* message;
    } cases[] = {{nullptr, "Typ kanału konfiguracji nie został pobrany."}, {"9", "Nieznany typ kanału publikacji."}};
    std::vector<int> ids;
    for (const auto& c : cases) {
        gateway_demo::Object o;
        o.kind = "PubConf";
        o.vspace = 1;
        o.status = kPubActive;
        o.cells = {"", "Aktywny", "Niepełny", "?"};
        const int id = store.Put(o);
        // Without this call the row exists but its kind can't be fetched, which is the first
        // message. With it the kind is fetched and not recognised, which is the second.
        if (c.kind)
            store.SetLoad("PubChannel", id, {{"kind", c.kind}, {"name", "Niepełny"}});
        ids.push_back(id);
    }
    // Opened after the rows are stored, so that the list already contains them.
    ShownList s(*doc, 0x100B);
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(s.Select(ids[i]));
        script.MessageBox(IDOK, QString::fromUtf8(cases[i].message));
        // No dialog is queued, only the message: the handler has to stop before opening a form.
        Run(s, *doc, kPubModify);
        script.CheckDone();
    }
}

// A channel may be stored with explicit and implicit FTPS both on, while changing the form's
// choice leaves only one. Confirming the form untouched must not drop either switch.
TEST_F(Publication, BothStoredTlsFormsKeptUntilChanged)
{
    TlsFiles files;
    ASSERT_TRUE(files.Make());
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    gateway_demo::Object o;
    o.kind = "PubConf";
    o.vspace = 1;
    o.status = kPubActive;
    o.cells = {"", "Aktywny", "Oba tryby", "FTP"};
    gateway_demo::Store& store = server->demo->store();
    const int id = store.Put(o);
    // Written straight into the store, so the combination doesn't have to pass through the form.
    store.SetLoad("PubChannel", id,
                  {{"kind", "2"}, {"pubType", "2"}, {"pubMode", "1"}, {"name", "Oba tryby"}, {"repetitions", "1"},
                   {"repeatInterval", "60"}, {"fileName", "a"}, {"folderPath", "/"}, {"serverAddress", "ftp"},
                   {"serverPort", "21"}, {"userName", "u"}, {"password", "p"}, {"explicitFtps", "1"},
                   {"implicitFtps", "1"}, {"caCert", files.certDer.toHex().toStdString()}});
    ShownList s(*doc, 0x100B);
    // Confirmed untouched: both switches stay; then the TLS box changed: one form.
    for (const bool touch : {false, true}) {
        ASSERT_TRUE(s.Select(id));
        script.Dialog(u"CDlgPubFtp"_s, [&](QDialog& d) {
            // The untouched round has to run first, because clicking the radio button clears the
            // explicit switch in the store for good.
            if (touch)
                gui::ctrl<QRadioButton>(&d, 22331)->click();
            ClickOkButton(d);
            return int(QDialog::Rejected);
        });
        // Expected in both rounds: the first leaves both switches stored, so the second loads them
        // again.
        script.MessageBox(IDOK, GetResString(IDS_PUB_BOTH_TLS_MODES));
        Run(s, *doc, kPubModify);
        script.CheckDone();
        EXPECT_EQ(Stored(id)["explicitFtps"], touch ? "0" : "1");
        EXPECT_EQ(Stored(id)["implicitFtps"], "1");
        // The password box comes up empty, yet confirming the form must not erase the stored
        // password.
        EXPECT_EQ(Stored(id)["password"], "p");
    }
}

} // namespace

namespace {

// The channel is created with the files of the first pair, then only its CA is replaced with that
// of the second. Two separate pairs are needed to tell the new value from the old.
TEST_F(Publication, BrowseReplacesOnlyItsOwnKeptValue)
{
    TlsFiles first, second;
    ASSERT_TRUE(first.Make());
    ASSERT_TRUE(second.Make());
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    PubChannel c = Valid(kPubFtp);
    c.tls = c.verifyPeer = true;
    c.ca.path = c.clientCert.path = first.cert;
    c.clientKey.path = first.key;
    PubTlsBytes bytes;
    ASSERT_FALSE(ReadTlsBytes(c, bytes));
    int id = 0;
    ASSERT_EQ(CreatePubChannel(*doc, c, bytes, id), 0);
    // Taken before the dialog runs, as the reference for the items that must stay as they were.
    const auto before = Stored(id);

    PubChannel loaded;
    ASSERT_EQ(LoadPubChannel(*doc, id, kPubFtp, loaded), 0);
    EXPECT_TRUE(loaded.password.isEmpty());
    CDlgPubFtp dlg(doc.get(), true, nullptr);
    // The channel must be handed over before DoModal, so that the dialog can show its kept items.
    dlg.SetChannel(id, loaded);
    script.Dialog(u"CDlgPubFtp"_s, [&](QDialog& d) {
        // A kept value can't be edited as text, but browsing is possible. Choosing a file puts its
        // path in the box and enables it.
        EXPECT_FALSE(gui::ctrl<QLineEdit>(&d, 22325)->isEnabled());
        EXPECT_TRUE(gui::ctrl<QToolButton>(&d, 22337)->isEnabled());
        gui::ctrl<QToolButton>(&d, 22337)->click();
        EXPECT_EQ(TextIn(d, 22325), second.cert);
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&d, 22325)->isEnabled());
        EXPECT_TRUE(gui::ctrl<QToolButton>(&d, 22347)->isEnabled()) << "the client certificate is still kept";
        gui::ctrl<QToolButton>(&d, 22340)->click(); // cancelled: the key stays kept
        // Enter in a certificate box browses instead of confirming.
        QTest::keyClick(gui::ctrl<QLineEdit>(&d, 22325), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(TextIn(d, 22328), u"wartość binarna"_s);
        ClickOkButton(d);
        return int(QDialog::Rejected);
    });
    // The answers are used in the order of the steps above. The first gives the CA's new file, the
    // second cancels browsing for the key, and the third cancels the browsing started by Enter.
    script.OpenFile(second.cert).OpenFile(std::nullopt).OpenFile(std::nullopt);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    auto after = Stored(id);
    // The new CA must arrive in DER form although a PEM file was chosen; the three values after it
    // must equal the snapshot.
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(after["caCert"])), second.certDer);
    EXPECT_EQ(after["clientCert"], before.at("clientCert"));
    EXPECT_EQ(after["clientKey"], before.at("clientKey"));
    EXPECT_EQ(after["password"], before.at("password"));
}

// Both buttons are tried with the same file, and each must put the text into its own box.
TEST_F(Publication, LdifFileButtonsReadTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"wpis.ldif"_s);
    {
        // The inner block closes the file, so its contents are written out before the dialog reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Several lines and Polish letters are written, so stopping at the first line or decoding
        // the bytes wrongly would show.
        file.write("dn: cn=Zażółć,o=Example\nchangetype: add\n");
    }
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    CDlgPubLdap dlg(doc.get(), false, nullptr);
    dlg.show();
    for (const auto& [button, edit] : {std::pair{22349, 22346}, {22350, 22348}}) {
        // Each button is clicked twice: the first answer loads the file and the second cancels.
        // The text checked afterwards must therefore have survived a cancelled choice.
        script.OpenFile(path).OpenFile(std::nullopt);
        gui::ctrl<QToolButton>(&dlg, button)->click();
        gui::ctrl<QToolButton>(&dlg, button)->click();
        script.CheckDone();
        // The closing line break belongs to the expected text, so the file must not be trimmed.
        EXPECT_EQ(TextIn(dlg, edit), u"dn: cn=Zażółć,o=Example\nchangetype: add\n"_s) << button;
    }
}

} // namespace
