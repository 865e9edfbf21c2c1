// The output pages of a key-pair request: where the private key, the
// certificate and the public key are written (key and certificate files),
// or how the PKCS#12 file is made and protected.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

class CRegistry;
class CRovDoc;

namespace Ui {
class DlgKeyCert;
class DlgP12;
}

namespace editors {

// The file formats of the pages' lists.
enum FileFormat : int { kFormatDer = 1, kFormatPem = 2 };

class CDlgKeyCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgKeyCert, 1, 0)

    // The member names are the registry value names. The numbers hold the
    // list index while editing and the format (FileFormat) after a checked save.
    struct DATA {
        QString m_strCbxPkFormat;
        int m_iCbxPkFormat = -1;
        QString m_strEdPkName;
        QString m_strCbxCertFormat;
        int m_iCbxCertFormat = -1;
        QString m_strEdCertName;
        int m_bBtnPub = 0;
        QString m_strCbxPubFormat;
        int m_iCbxPubFormat = -1;
        QString m_strEdPubName;
        int m_bBtnExt = 0;
        QString m_strCbxExtFormat;
        int m_iCbxExtFormat = -1;
    };

    explicit CDlgKeyCert(QWidget* parent);
    ~CDlgKeyCert() override;

    void Load(CRegistry& reg, const QString& subkey);
    // Reads the controls (checked when check is set) and writes every
    // member, also when a check fails; true when the read succeeded.
    bool Save(CRegistry& reg, const QString& subkey, bool check);

    // The checks of a save with checks, for list indexes in data; on success
    // the indexes become formats.
    static Verdict Check(DATA& data);

    const DATA& Data() const { return m_data; }

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool IsRedLabel(int id) override { return id == 28911 || id == 28912; }

private:
    void ToControls();
    void FromControls();
    void UpdateDependents();
    void OnNameTags(uint32_t title, class QLineEdit* edit);

    std::unique_ptr<Ui::DlgKeyCert> m_ui;
    DATA m_data;
};

class CDlgP12 : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgP12, 1, 0)
    static constexpr int kMinGenerated = 8;
    static constexpr int kMaxGenerated = 50;
    enum Protection { kNoPassword = 0, kUserPassword = 1, kGeneratedPassword = 2 };

    struct DATA {
        int m_iNUSPass = 0;
        QString m_strCbxPassType;
        int m_iCbxPassType = -1;  // after a checked save: 0 digits, 1 letters, 2 letters and digits
        int m_iEdPassCount = 50;
        QString m_strCbxPassTemplate;
        int m_bBtnAddCerts = 0;
        QString m_strEdFileName;
        QString m_strEdFriendlyName;
    };

    // doc: the session whose subscriber profile gives the attribute tags (may be null).
    CDlgP12(int subscriberProfileId, QWidget* parent, CRovDoc* doc = nullptr);
    ~CDlgP12() override;

    void Load(CRegistry& reg, const QString& subkey);
    bool Save(CRegistry& reg, const QString& subkey, bool check);
    static Verdict Check(DATA& data);

    const DATA& Data() const { return m_data; }

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool IsRedLabel(int id) override { return id == 5127 || id == 5129 || id == 5132 || id == 5135; }
    bool IsGreenLabel(int id) override { return id == 5138; }

private:
    void ToControls();
    void FromControls();
    void OnProtection();
    void OnNameTags(uint32_t title, class QLineEdit* edit);

    std::unique_ptr<Ui::DlgP12> m_ui;
    int m_profileId;
    CRovDoc* m_doc;
    DATA m_data;
};

} // namespace editors
