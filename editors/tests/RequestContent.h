// The request content the request builder makes of a profile document.
#pragma once

#include "core/ReportSink.h"
#include "core/StrReplacer.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"

#include <gtest/gtest.h>

namespace editors_test {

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
