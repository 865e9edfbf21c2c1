// The batch run's tests' shared set-up: an operator's session on the demo
// server, the policy's request content with a subject filled from the
// import file, an import file of chosen records and the run's settings, with
// a print program stub that keeps the envelopes it printed.
#pragma once

#include "../../requests/tests/PolicyProfileData.h"

#include "SessionFixture.h"
#include "tarnel_paths.h"

#include "issuance/BatchP12Run.h"
#include "issuance/TxtDbase.h"

#include "session/ClientProfile.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace batch_kit {

using namespace Qt::Literals::StringLiterals;
using issuance::CTxtDbase;

constexpr int kPolicy = 1;  // "Certyfikaty osobiste", subscriber profile 1 "Pracownik"
constexpr int kSubscriberProfile = 1;

// The policy's profile with a subject (a fixed country and the common name)
// and an e-mail name filled from the import file.
inline QString ProfileWithSubject()
{
    return QString::fromStdString(policy_data::PersonalProfileWithoutNames())
        .replace(u"<certificateExtensions>"_s,
                 u"<subject>"
                 "<relativeDistinguishedName name=\"countryName\" required=\"1\" editable=\"0\" hide=\"0\" "
                 "label=\"Kraj\" charset=\"printable\">PL</relativeDistinguishedName>"
                 "<relativeDistinguishedName name=\"commonName\" required=\"1\" editable=\"1\" hide=\"0\" "
                 "label=\"Nazwa\" charset=\"utf8\"></relativeDistinguishedName>"
                 "</subject><certificateExtensions>"
                 "<subjectAltName critical=\"0\"><generalName type=\"rfc822Name\" required=\"0\" editable=\"1\" "
                 "hide=\"0\" label=\"E-mail\"><rfc822Name></rfc822Name></generalName></subjectAltName>"_s);
}

inline const QByteArray kHeader =
    "parentNodeName\tparentNodeProfileName\tclientProfileName\tImię\tNazwisko\tPESEL\tE-mail\t"
    "Cert_1_C\tCert_1_CN\tCert_1_E\r\n";
inline const QByteArray kRecords[] = {
    "Centrala\tJednostka\tPracownik\tEwa\tPierwsza\t44051401359\tewa@example.pl\tPL\tEwa Pierwsza\tewa@example.pl\r\n",
    "Centrala\tJednostka\tPracownik\tOla\tDruga\t02070803628\tola@example.pl\tPL\tOla Druga\tola@example.pl\r\n",
    "Centrala\tJednostka\tPracownik\tIza\tTrzecia\t90090515836\tiza@example.pl\tPL\tIza Trzecia\tiza@example.pl\r\n",
};
inline const char* const kPesel[] = {"44051401359", "02070803628", "90090515836"};

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString FromUtf16(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// What the run's window would show: its report and error lines, and its end.
struct RunView : issuance::IBatchRunView {
    void AddReportLine(int, const QString& text, bool, bool) override { lines << text; }
    void AddErrorLine(int, const QString& text, bool) override { errors << text; }
    void OnRunFinished() override { finished = true; }
    QStringList lines, errors;
    bool finished = false;
};

// Session: the fixture that opens the session (doc) in its SetUp.
template <class Session>
class BatchRunOn : public Session {
protected:
    void SetUp() override
    {
        Session::SetUp();
        if (this->HasFatalFailure())
            return;
        vocabulary::LoadTypeTables();
        folder = QString::fromStdString(this->scratch("wyniki"));
        QDir().mkpath(folder);
        ASSERT_NO_FATAL_FAILURE(Prepare(builder));
        ASSERT_TRUE(builder.ComputeValidity());
    }

    // A builder of the policy's requests, its periods loaded.
    void Prepare(vocabulary::IdReqInterface& b)
    {
        b.m_pDoc = this->doc.get();
        b.m_iPolicyId = kPolicy;
        b.m_strPolicyName = u"Certyfikaty osobiste"_s;
        ASSERT_TRUE(b.LoadPolicyProfile(store, ProfileWithSubject(), u"<ElementMap version=\"2\"></ElementMap>"_s))
            << b.GetLastError().toStdString();
        ASSERT_TRUE(b.LoadPolicyPeriods());
    }

    // The import file of the records, loaded against the subscriber profile.
    bool LoadInput(std::initializer_list<QByteArray> records)
    {
        const QString path = QString::fromStdString(this->scratch("wsad.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(kHeader);
        for (const QByteArray& r : records)
            f.write(r);
        f.close();
        input = std::make_unique<CTxtDbase>(this->doc.get(), path, false);
        input->SetConversion(CTxtDbase::kUtf8);
        auto profile = std::make_shared<CClientProfile>(*this->doc);
        if (!profile->Load(kSubscriberProfile))
            return false;
        input->SetSubscriberProfile(profile);
        return input->Load();
    }

    issuance::BatchP12Settings Settings()
    {
        issuance::BatchP12Settings s;
        s.policyId = kPolicy;
        s.policyName = builder.m_strPolicyName;
        s.inputFile = input->GetPath();
        const auto file = [this](const char* name) { return QString::fromStdString(this->scratch(name)); };
        s.operationsLog = file("operacje.log");
        s.errorLog = file("bledy.log");
        s.goodRecords = file("dobre.txt");
        s.badRecords = file("zle.txt");
        s.reportFile = file("raport.txt");
        s.repFormat = u"$(ClientID);$(CertID);$(PIN)"_s;
        s.baseFolder = folder;
        s.p12FileName = u"$$PESEL.p12"_s;
        s.friendlyName = u"$(ClientDisplayName)"_s;
        s.passwordMode = 2;
        s.passwordType = 1;
        s.passwordLength = 8;
        // The envelope's print command: a stub that keeps what it printed.
        s.envelopeTemplate = file("koperta.txt");
        QFile t(s.envelopeTemplate);
        EXPECT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("$(PIN)\n");
        printed = file("wydrukowane.txt");
        s.printProgram = u"/bin/sh"_s;
        s.printArguments = {u"-c"_s, u"cat \"$0\" >> \"$1\""_s, u"%f"_s, printed};
        return s;
    }

    vocabulary::CRovXmlCertPolicy store;
    vocabulary::IdReqInterface builder;
    std::unique_ptr<CTxtDbase> input;
    QString folder, printed;
};

using BatchRunBase = BatchRunOn<sessiontest::OpenSessionTest>;

} // namespace batch_kit
