// The editors' tests against the demo server: a session opened as a demo
// account, the profiles the server holds and their documents read back.
#pragma once

#include "../../shell/tests/ShellSession.h"

#include "core/ResString.h"
#include "core_test/Script.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "vocabulary/X509Prof.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace editorstest {

// Saves the window's picture once its layout has settled.
template <class Widget>
void Shot(Widget& widget, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(widget.grab(), name);
}

class ProfileServerTest : public shelltest::AccountTest {
protected:
    // What the server holds of a profile; nothing when it has none.
    static std::optional<vocabulary::CRovX509Prof::Fetched> Fetch(CRovDoc& doc, int id)
    {
        vocabulary::CRovX509Prof::Fetched f;
        if (vocabulary::X509ProfFetch(doc)(id, f) != 0)
            return std::nullopt;
        return f;
    }

    // Whether xmllint takes the document.
    static bool XmllintAccepts(const QString& xml)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("profile.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0)
            return false;
        f.close();
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        return lint.waitForFinished(-1) && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
    }
};

} // namespace editorstest
