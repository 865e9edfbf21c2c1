// A session of the demo server's administrator, with the list commands and
// the language put back after each test.
#pragma once

#include "../../session/tests/SessionFixture.h"

#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "lists/CommandHandlers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "vocabulary/X509Prof.h"

#include <QTest>

namespace policies_test {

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
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

}  // namespace policies_test
