// The session fixture of the session folder's tests (demo server in-process,
// profile in the test registry), opened as a given demo account.
#pragma once

#include "../../session/tests/SessionFixture.h"

#include "core/ResString.h"
#include "core_test/Script.h"
#include "resources/string_ids.h"

#include <QTest>

namespace shelltest {

class AccountTest : public sessiontest::ServerTest {
protected:
    // A session of the named demo credential ("admin", "operator", ...).
    std::unique_ptr<CRovDoc> OpenAs(const std::string& credential)
    {
        const QString profile = QString::fromStdString("shell-" + credential);
        sessiontest::WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(credential));
        // The administrator's session thread warns that the profile names no
        // personalization token; the warning is taken here, before the test
        // scripts its own boxes.
        core_test::Script script;
        const bool admin = credential == "admin";
        if (admin)
            script.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
        std::unique_ptr<CRovDoc> doc = Open(profile);
        for (int i = 0; admin && doc && i < 2000 && script.Seen().empty(); ++i)
            QTest::qWait(5);
        return doc;
    }
};

}  // namespace shelltest
