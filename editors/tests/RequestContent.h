// The request content the request builder makes of a profile document.
#pragma once

#include "core/ReportSink.h"
#include "core/StrReplacer.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileRecords.h"
#include "vocabulary/ProfileXml.h"

#include <QDate>

#include <gtest/gtest.h>

namespace editors_test {

// The values the profile tests enter: QC statements (compliance, a limit of
// EUR 1000, the qualifiedAgent signature type), directory attributes (born
// 1970-03-05, citizen of PL) and the e-mail name rule anna@example.pl.
inline std::vector<vocabulary::CDlgQcS_DATA> EnteredStatements()
{
    vocabulary::CDlgQcS_DATA compliance;
    compliance.kind = 1;
    compliance.kindName = QStringLiteral("qcCompliance");
    vocabulary::CDlgQcS_DATA limit;
    limit.kind = 2;
    limit.kindName = QStringLiteral("qcLimitValue");
    limit.currency = QStringLiteral("EUR");
    limit.amount = QStringLiteral("1000");
    limit.exponent = QStringLiteral("0");
    vocabulary::CDlgQcS_DATA signature;
    signature.kind = 5;
    signature.kindName = QStringLiteral("subjectSignatureType");
    signature.signatureType = QStringLiteral("qualifiedAgent");
    return {compliance, limit, signature};
}

inline std::vector<vocabulary::CDlgSdA_DATA> EnteredAttributes()
{
    vocabulary::CDlgSdA_DATA born;
    born.attributeName = QStringLiteral("dateOfBirth");
    born.dateOfBirth = QDate(1970, 3, 5);
    vocabulary::CDlgSdA_DATA citizen;
    citizen.attributeName = QStringLiteral("countryOfCitizenship");
    citizen.country = QStringLiteral("PL");
    return {born, citizen};
}

inline vocabulary::CExtDlgGN_DATA EnteredEmailRule()
{
    vocabulary::CExtDlgGN_DATA email;
    email.kindName = QStringLiteral("rfc822Name");
    email.label = QStringLiteral("E-mail");
    email.value = QStringLiteral("anna@example.pl");
    email.editable = 1;
    return email;
}

struct RequestContent {
    vocabulary::DistnamePtr subject;
    vocabulary::ExtensionsPtr extensions;
};

// The subject and extensions for the policy's profile with its default
// values; a failed step fails the test (check HasFatalFailure).
inline void BuildRequestContent(const QString& profile, int32_t policy, const QString& policyName,
                                RequestContent& out)
{
    struct Lines : IReportSink {
        void AddLine(int, const QString& text, bool, bool) override { lines.push_back(text); }
        std::vector<QString> lines;
    } report;
    vocabulary::CRovXmlCertPolicy store;
    vocabulary::IdReqInterface builder;
    builder.m_iPolicyId = policy;
    builder.m_strPolicyName = policyName;
    ASSERT_TRUE(builder.LoadPolicyProfile(store, profile, QStringLiteral("<ElementMap version=\"2\"></ElementMap>")))
        << builder.GetLastError().toStdString() << profile.toStdString();
    bool allValid = false;
    builder.AddSubjectAltNamesAndCheck(CStrReplacer(), allValid);
    EXPECT_TRUE(allValid);
    QString text, message;
    int row = 0;
    ASSERT_TRUE(builder.CheckItems(text, row, message, true)) << text.toStdString() << message.toStdString();
    ASSERT_EQ(builder.BuildSubject(out.subject, &report), 0);
    ASSERT_EQ(builder.BuildSubjectAltName(out.extensions, &report), 0);
    ASSERT_EQ(builder.BuildSubjectDirAttrs(out.extensions, &report), 0);
    ASSERT_EQ(builder.BuildQcStatements(out.extensions, &report), 0);
    ASSERT_EQ(builder.AddDerExtensions(out.extensions, &report), 0);
    EXPECT_TRUE(report.lines.empty());
}

} // namespace editors_test
