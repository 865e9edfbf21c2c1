// What the folder's tests share: texts, controls found and driven as a user
// would, and the test token's PIN.
#pragma once

#include "../../session/tests/SessionFixture.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "core/StatusText.h"
#include "gui/Controls.h"
#include "gui_test/StatusLog.h"
#include "lists/FormListBase.h"
#include "lists/ListPageModel.h"
#include "kyp/pkcs11.h"
#include "testpki/process.h"
#include "testpki/testpki.h"

#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace admintest {

inline QString Res(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

template <class T>
T* Find(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Typed by the user: the edit's text and its edit signal.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

inline void Choose(QComboBox* combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
    ASSERT_GE(combo->currentIndex(), 0) << id;
    emit combo->activated(combo->currentIndex());
}

// The workstation of the profile trusts the demo CA, which issues the
// accounts' certificates.
inline void TrustDemoCa(const QString& profile, const sessiontest::Server& server)
{
    sessiontest::ProfileKey(profile).WriteString(u"SSL", u"ExtFile0",
                                                 QString::fromStdString(server.demo->CaCertFile()));
}

// The PIN callback of the test token.
inline int PinAnswer(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void*)
{
    const std::string& p = sessiontest::Pki().user_pin;
    if (p.size() > size)
        return 1;
    std::copy(p.begin(), p.end(), pin);
    *len = static_cast<uint32_t>(p.size());
    return 0;
}

// pkcs11-tool logged in to the test token of the copy; its exit code.
inline int TokenTool(const testpki::TokenCopy& copy, std::vector<std::string> args, std::string* out)
{
    const testpki::Pki& p = sessiontest::Pki();
    std::vector<std::string> argv{"pkcs11-tool", "--module", p.module, "--token-label", p.token_label,
                                  "--login", "--pin", p.user_pin};
    argv.insert(argv.end(), args.begin(), args.end());
    return testpki::Run(argv, out, nullptr, {"SOFTHSM2_CONF=" + copy.conf()});
}

// What openssl prints; a failure fails the test.
inline std::string Openssl(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out, err;
    EXPECT_EQ(testpki::Run(argv, &out, &err), 0) << err;
    return out;
}

// The row of the object in the list view, -1 when it is not there.
inline int RowOf(lists::CFormListBase& view, int id)
{
    for (int row = 0; row < view.Model().rowCount(); ++row)
        if (view.GetRowId(row) == id)
            return row;
    return -1;
}

using gui_test::StatusLog;

// The password typed twice into the PKCS#12 password dialog.
inline std::function<int(QDialog&)> TypeP12Password(const char* password)
{
    return [password](QDialog& d) {
        d.findChild<QLineEdit*>("passwordEdit")->setText(password);
        d.findChild<QLineEdit*>("repeatEdit")->setText(password);
        d.findChild<QPushButton*>("okButton")->click();
        return d.result();
    };
}

// A list view of the kind on the session, filled as its refresh button fills it.
inline std::unique_ptr<lists::CFormListBase> ShownList(CRovDoc& doc, lists::ListKind kind,
                                                       const CRovOption* options = nullptr)
{
    auto view = std::make_unique<lists::CFormListBase>(&doc, true);
    if (options)
        view->SetOptions(options);
    view->resize(1000, 500);
    view->show();
    view->OnInitialUpdate(kind);
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    return view;
}

// The object's row selected, as a click selects it.
inline void Select(lists::CFormListBase& view, int id)
{
    view.List()->selectionModel()->setCurrentIndex(view.Model().index(RowOf(view, id), 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace admintest
