// The connection profile sheet: the server, TLS, card and PKCS#12 pages in
// the tree property sheet, over one profile's values. Leaving a page checks
// its fields; OK saves the profile named on the server page.
#pragma once

#include "options/ConnectionProfile.h"

#include "core/VersionObj.h"
#include "gui/RovPropertyPage.h"
#include "gui/TreePropSheet.h"

#include <initializer_list>
#include <memory>
#include <optional>

class QComboBox;
class QWidget;

namespace Ui {
class OptBrixSRV;
class OptBrixSSL;
class OptBrixHSM;
class OptBrixP12;
}  // namespace Ui

namespace options {

class COptBrixSheet;

// A page of the sheet: shows the sheet's profile and takes its part back.
class COptBrixPage : public CRovPropertyPage {
    Q_OBJECT
public:
    COptBrixPage(COptBrixSheet* sheet, const QString& title);
    // The profile's values into the controls.
    virtual void Show(const ConnectionProfile& p) = 0;
    // The controls into the profile, with the page's checks; a refused value
    // gets its message and the focus, and the profile stays as it was.
    virtual std::optional<ProfileError> Take(ConnectionProfile& p) = 0;
    // The control of a refused field on this page, or null.
    virtual QWidget* FieldControl(ProfileField field) const = 0;

protected:
    void FillPage() override;
    bool SaveData() override;
    COptBrixSheet* m_brixSheet;
};

class COptBrixSRV : public COptBrixPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptBrixSRV, 1, 0)
    explicit COptBrixSRV(COptBrixSheet* sheet);
    ~COptBrixSRV() override;
    void Show(const ConnectionProfile& p) override;
    std::optional<ProfileError> Take(ConnectionProfile& p) override;
    QString ProfileName() const;
    bool MakeDefault() const;
    // The name box from the profiles of both roots.
    void ListProfiles();
    // Selects the listed profile of that name and shows it; false when none is listed.
    bool SelectProfile(const QString& name);

    QWidget* FieldControl(ProfileField field) const override;

protected:

private:
    void OnSelect(int index);
    void OnCreate();
    void OnDelete();
    void UpdateButtons();
    std::unique_ptr<Ui::OptBrixSRV> m_ui;
};

class COptBrixSSL : public COptBrixPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptBrixSSL, 1, 0)
    explicit COptBrixSSL(COptBrixSheet* sheet);
    ~COptBrixSSL() override;
    void Show(const ConnectionProfile& p) override;
    std::optional<ProfileError> Take(ConnectionProfile& p) override;

    QWidget* FieldControl(ProfileField field) const override;

protected:

private:
    std::unique_ptr<Ui::OptBrixSSL> m_ui;
};

class COptBrixHSM : public COptBrixPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptBrixHSM, 1, 0)
    explicit COptBrixHSM(COptBrixSheet* sheet);
    ~COptBrixHSM() override;
    void Show(const ConnectionProfile& p) override;
    std::optional<ProfileError> Take(ConnectionProfile& p) override;

    QWidget* FieldControl(ProfileField field) const override;

protected:
    void FillPage() override;

private:
    void ListReaders();
    // Lists the readers again in the boxes; a refresh leaves none selected.
    void FillReaders(std::initializer_list<QComboBox*> boxes, bool clearSelection);
    std::unique_ptr<Ui::OptBrixHSM> m_ui;
};

class COptBrixP12 : public COptBrixPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptBrixP12, 1, 0)
    explicit COptBrixP12(COptBrixSheet* sheet);
    ~COptBrixP12() override;
    void Show(const ConnectionProfile& p) override;
    std::optional<ProfileError> Take(ConnectionProfile& p) override;

    QWidget* FieldControl(ProfileField field) const override;

protected:

private:
    std::unique_ptr<Ui::OptBrixP12> m_ui;
};

class COptBrixSheet : public NewGui_TreePropSheet {
    Q_OBJECT
public:
    TARNEL_VERSION(COptBrixSheet, 1, 0)
    explicit COptBrixSheet(QWidget* parent = nullptr);

    COptBrixSRV* ServerPage() const { return m_server; }
    ConnectionProfile& Profile() { return m_profile; }
    // Shows the profile on every page.
    void LoadProfile(const QString& name, bool machine);
    // Shows the values of a new profile on every page.
    void ResetPages();
    // Takes every filled page, checks the whole profile and writes it under
    // the user root: create makes a new profile (refused when one of that
    // name is listed), otherwise a listed profile is overwritten. A refused
    // value shows its page; a failed write is reported. The saved name, or
    // nothing.
    std::optional<QString> SaveProfile(bool create);

    void accept() override;
    QString SavedName() const { return m_saved; }

private:
    void Refuse(const ProfileError& error);
    ConnectionProfile m_profile = ConnectionProfile::New();
    COptBrixSRV* m_server;
    std::vector<COptBrixPage*> m_pages;
    QString m_saved;
};

// Runs the sheet, on the profile current when one is named (the profile in
// use): the name of the profile saved with OK, or the empty text when the
// operator cancelled.
QString CreateConnectionProfile(QWidget* parent, const QString& current = QString());

}  // namespace options
