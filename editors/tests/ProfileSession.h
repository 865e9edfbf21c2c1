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
#include "editors/PageX509New.h"
#include "editors/SheetNewX509.h"
#include "gui/Controls.h"
#include "vocabulary/X509Prof.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace editorstest {

// The id the server gives the first profile a test makes (after the six of
// the demo data).
inline constexpr int32_t kNewProfile = 7;

// Saves the window's picture once its layout has settled.
template <class Widget>
void Shot(Widget& widget, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(widget.grab(), name);
}

inline void Choose(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    combo->setCurrentIndex(at);
}

// The basic elements page filled for a certificate profile (RSA 2048, SHA-256).
inline void FillCertificateBasics(editors::CSheetNewX509& sheet, const QString& name)
{
    using namespace Qt::Literals::StringLiterals;
    editors::CPageX509New* basic = sheet.BasicPage();
    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Certyfikat użytkownika"_s);
    basic->OnTypeChanged();
    gui::ctrl<QLineEdit>(basic, 18403)->setText(name);
    gui::ctrl<QPlainTextEdit>(basic, 18405)->setPlainText(u"Opis & <uwagi> \"cytat\""_s);
    Choose(gui::ctrl<QComboBox>(basic, 18407), u"3"_s);
    basic->OnVersionChanged();
    Choose(gui::ctrl<QComboBox>(basic, 18410), u"sha256"_s);
    Choose(gui::ctrl<QComboBox>(basic, 18408), u"RSA"_s);
    basic->OnAlgorithmChanged();
    Choose(gui::ctrl<QComboBox>(basic, 18412), u"2048"_s);
    gui::ctrl<QCheckBox>(basic, 21102)->click();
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
