// A session of the demo server's administrator, with the list commands and
// the language put back after each test.
#pragma once

#include "../../session/tests/SessionFixture.h"

#include "core/DynBuff.h"
#include "core/ResString.h"
#include "core/Tools.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "lists/CommandHandlers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "vocabulary/X509Prof.h"

#include <QTest>

namespace policies_test {

// A stored object's record with its outputs open to the test.
template <class Load>
struct Named : remote::CUlvRecord<Load> {
    explicit Named(IBrixDocument& doc) : remote::CUlvRecord<Load>(BrixSource(doc)) {}
    using remote::CUlvRecord<Load>::Out;
};

class AdminSessionTest : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        sessiontest::WriteProfile(QStringLiteral("policies-admin-session"), server->gw->Port(), BRIXAPI_LOGIN_FILES,
                                  &server->Cred("admin"));
        {
            // The administrator's session warns that the profile names no
            // personalization token.
            core_test::Script warning;
            warning.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
            doc = Open(QStringLiteral("policies-admin-session"));
            for (int i = 0; i < 2000 && warning.Seen().empty(); ++i)
                QTest::qWait(5);
        }
        ASSERT_TRUE(doc);
    }
    // Gives the stored X.509 profile another document, read afresh by the
    // program's profile store.
    void ReplaceProfile(int id, const QString& xml)
    {
        const BrixHandles h = doc->GetHandles();
        const auto w = [](const QString& t) { return reinterpret_cast<const char16_t*>(t.utf16()); };
        ASSERT_EQ(brix_ModifyX509Prof(h.connection, h.userContext, h.sessionContext, id, 1, w(QStringLiteral("Osoby")),
                                      w(xml)),
                  0);
        vocabulary::g_RovX509Prof.Invalidate(id);
    }
    // A new certificate policy of subscriber profile 1 issued by the demo
    // CA under a new X.509 profile of the document; its id, 0 when not made.
    int CreatePolicy(const QString& name, const QString& profileXml)
    {
        const BrixHandles h = doc->GetHandles();
        const auto w = [](const QString& t) { return reinterpret_cast<const char16_t*>(t.utf16()); };
        CDynBuff guid;
        const int vspace = doc->GetVSpaceID();
        if (!NewGuidString(guid)
            || brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, vspace, 1, guid.GetString(), w(name),
                                   w(name), w(profileXml))
                   != 0)
            return 0;
        const int profile = IdOf<brixfn::GetX509ProfByID>(name);
        if (profile == 0 || !NewGuidString(guid)
            || brix_CreateCertPolicy(h.connection, h.userContext, h.sessionContext, vspace, guid.GetString(), 1,
                                     profile, 1, 0, w(name), w(name), w(QStringLiteral("$(certSerial)")), 31536000,
                                     31536000, 0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0)
                   != 0)
            return 0;
        return IdOf<brixfn::GetCertPolicyByID>(name);
    }
    // The id of the object of the name that the load gives; 0 when none.
    template <class Load>
    int IdOf(const QString& name)
    {
        for (int id = 1; id < 100; ++id) {
            Named<Load> r(*doc);
            r.Load(id);
            if (r.GetResult() == 0 && r.template Out<"name">().GetString()
                && QString::fromUtf16(r.template Out<"name">().GetString()) == name)
                return id;
        }
        return 0;
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

}  // namespace policies_test
