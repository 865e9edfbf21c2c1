// Subscriber profiles: the dialogs that make a profile and change one, and
// the dialog of one attribute definition.
#pragma once

#include "gui/RovDialog.h"
#include "vocabulary/ClientColumnIdx.h"

#include <QString>

#include <memory>
#include <vector>

class CClientProfile;
class CRovDoc;
class QPushButton;
class QTreeWidget;

namespace Ui {
class DlgClientProfileAttr;
class DlgNewClientProfile;
class DlgModClientProfile;
}

// One attribute definition of a profile dialog's list.
class CDlgClientProfileAttr_DATA {
public:
    virtual ~CDlgClientProfileAttr_DATA() = default;
    int attrId = -1;
    int order = -1; // 0 or more: stored on the server
    int dataType = -1;
    int column = -1;
    QString label, description, tag, ldapClass, ldapAttribute, rule, dictionary;
    bool required = false, exportable = false, portal = false;
};

// A tag as it is kept: empty, or "$(name)" (a tag already so wrapped stays).
QString WrapProfileTag(const QString& tag);

class CDlgClientProfileAttr : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgClientProfileAttr, 1, 0)

    CDlgClientProfileAttr(CRovDoc* doc, bool stored, bool fromModify, const vocabulary::CRovAClientColumnIdx& free,
                          QWidget* parent);
    ~CDlgClientProfileAttr() override;

    bool LoadFrom(const CDlgClientProfileAttr_DATA* data);
    bool SaveTo(CDlgClientProfileAttr_DATA* data) const;

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    void OnTypeChange();
    void FillColumns(int kind, int select);
    void OnOK();

    std::unique_ptr<Ui::DlgClientProfileAttr> m_ui;
    bool m_stored;
    bool m_fromModify;
    const vocabulary::CRovAClientColumnIdx& m_free;
    CDlgClientProfileAttr_DATA m_data;
};

// What the two profile dialogs share: the attribute list and its buttons,
// the free storage columns and the checks of OK.
class CClientProfileDlgBase : public CRovDialog {
    Q_OBJECT
public:
    CClientProfileDlgBase(CRovDoc* doc, QWidget* parent, const QString& className);
    ~CClientProfileDlgBase() override;

    const std::vector<std::unique_ptr<CDlgClientProfileAttr_DATA>>& Rows() const { return m_rows; }
    QTreeWidget* List() const { return m_list; }

protected:
    struct Controls {
        QTreeWidget* list;
        QPushButton *up, *down, *remove, *modify, *add;
        class QLineEdit *name, *description, *uniqueness, *display;
        class QAbstractButton *uniquenessTags, *displayTags;
        uint32_t uniquenessTitle, displayTitle;
    };
    void SetControls(const Controls& controls);
    void SetUpList();
    void AppendRow(std::unique_ptr<CDlgClientProfileAttr_DATA> row);
    void RewriteList(int current);
    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void OnMove(int delta);
    void OnChange(int row);
    // The tag editor on a pattern, offering the attributes' tags.
    void OnTags(bool uniqueness);
    // Rebuilds the free columns: every column but those of the rows (except skip).
    void RebuildFree(int skip = -1);
    // The checks of both dialogs after the type; false when one failed.
    bool CheckCommon();
    bool IsModifyDialog() const { return m_isModify; }

    Controls m_c{};
    QTreeWidget* m_list = nullptr;
    std::vector<std::unique_ptr<CDlgClientProfileAttr_DATA>> m_rows;
    vocabulary::CRovAClientColumnIdx m_free;
    bool m_isModify = false;
};

class CDlgNewClientProfile : public CClientProfileDlgBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewClientProfile, 1, 0)
    CDlgNewClientProfile(CRovDoc* doc, QWidget* parent);
    ~CDlgNewClientProfile() override;
    int GetNewProfileId() const { return m_newId; }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgNewClientProfile> m_ui;
    int m_newId = 0;
};

class CDlgModClientProfile : public CClientProfileDlgBase {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModClientProfile, 1, 0)
    CDlgModClientProfile(CRovDoc* doc, std::shared_ptr<const CClientProfile> profile, QWidget* parent);
    ~CDlgModClientProfile() override;

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgModClientProfile> m_ui;
    std::shared_ptr<const CClientProfile> m_profile;
};
