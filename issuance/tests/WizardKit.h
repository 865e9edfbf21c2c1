// The request wizards driven as an operator drives them: their stored
// settings cleared, a control found by its id, a button clicked.
#pragma once

#include "RunTestKit.h"

#include "issuance/DlgPersInfoP10.h"

#include "core/MessageBox.h"
#include "core/Registry.h"
#include "gui/Controls.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace issuance_test {

// The wizards' controls: the steps' buttons, the options of the request
// wizard and the save step of its run.
constexpr int kNext = 12324, kBack = 12323;
constexpr int kPolicyCombo = 22534, kFileEdit = 22535, kCertName = 22322, kPem = 21073, kPemExt = 21177;
constexpr int kSaveFolder = 22626, kSaveAndPrint = 22627;

// Forgets what the certificate wizards kept from an earlier run.
inline void ClearWizardSettings()
{
    CRegistry reg;
    for (const char* key : {"Software\\Halvor\\Tarnel\\DATA\\CDlgReqP10Main",
                            "Software\\Halvor\\Tarnel\\DATA\\CDlgReqKeyCert",
                            "Software\\Halvor\\Tarnel\\GUI\\CDlgReqP10Policy"}) {
        reg.SetBasePath(QString::fromLatin1(key));
        reg.DeleteKey(u"");
    }
}

template <class T>
T* Ctrl(QWidget& w, int id)
{
    T* c = gui::ctrl<T>(&w, id);
    EXPECT_TRUE(c) << id;
    return c;
}

// Clicks the dialog's button; the dialog's result.
inline int Click(QDialog& d, int id)
{
    if (auto* button = Ctrl<QPushButton>(d, id))
        QTest::mouseClick(button, Qt::LeftButton);
    return d.result();
}

// The PKCS#10 run's window once its run has ended well: the results saved in
// the folder. The run's block, for what the test checks of it.
inline const issuance::CDlgPersInfoP10::PARAMS& SaveP10Run(QDialog& d, const QString& folder)
{
    auto& run = static_cast<issuance::CDlgPersInfoP10&>(d);
    EXPECT_TRUE(WaitFor([&] { return run.IsFinished(); }));
    EXPECT_EQ(run.Params().result, 0) << run.ReportTexts().join(QLatin1Char('\n')).toStdString();
    Ctrl<QLineEdit>(d, kSaveFolder)->setText(folder);
    Click(d, kSaveAndPrint);
    EXPECT_TRUE(run.ResultsSaved());
    return run.Block();
}

// The key pair wizard's save password.
inline const QString kP12Password = QStringLiteral("Tajne-Haslo-123");

// The save's password dialog: the password typed twice.
inline int TypeP12Password(QDialog& d)
{
    for (int id : {5301, 5302})
        Ctrl<QLineEdit>(d, id)->setText(kP12Password);
    return Click(d, IDOK);
}

// The key pair wizard's options step: policy 1, a PKCS#12 under a typed
// password, named by the certificate and the subscriber; then Next.
inline int KeyPairOptions(QDialog& d)
{
    auto* policies = Ctrl<QComboBox>(d, 22795);
    const int index = policies->findData(1);
    policies->setCurrentIndex(index);
    emit policies->activated(index);
    Ctrl<QRadioButton>(d, 5124)->setChecked(true);
    Ctrl<QLineEdit>(d, 5136)->setText(QStringLiteral("$(CertID).p12"));
    Ctrl<QLineEdit>(d, 5139)->setText(QStringLiteral("$(ClientDisplayName)"));
    return Click(d, kNext);
}

} // namespace issuance_test
