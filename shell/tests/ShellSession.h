// The session fixture of the session folder's tests (demo server in-process,
// profile in the test registry), opened as a given demo account.
#pragma once

#include "../../session/tests/SessionFixture.h"

namespace shelltest {

class AccountTest : public sessiontest::ServerTest {
protected:
    // A session of the named demo credential ("admin", "operator", ...).
    std::unique_ptr<CRovDoc> OpenAs(const std::string& credential)
    {
        const QString profile = QString::fromStdString("shell-" + credential);
        sessiontest::WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(credential));
        // No personalization token: the administrator's session thread would
        // otherwise warn about it at a moment no test chooses.
        sessiontest::ProfileKey(profile).WriteDword(u"HSM", u"Enable", 0);
        return Open(profile);
    }
};

}  // namespace shelltest
