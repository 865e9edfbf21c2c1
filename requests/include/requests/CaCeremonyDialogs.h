// The parameter dialogs of the CA key ceremonies: the root self-certificate
// and sub-CA request, the cross-certificate request, the imports of a CA
// certificate and the recertifications. They gather values; the commands
// send the requests.
#pragma once

#include "gui/DlgInterfaces.h"
#include "gui/RovDialog.h"
#include "vocabulary/KypPtr.h"
#include "vocabulary/ProfileRecords.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class CRovDoc;
class CSortedListCtrl;
class QComboBox;
class QDateEdit;
class QTimeEdit;
class QTreeWidget;
struct ListEditResult;

namespace vocabulary {
class CRovXmlParseInterface;
}

namespace Ui {
class DlgReqRootCa;
class DlgReqCrossCa;
class DlgReqImpCaCert;
class DlgReqImpSubCaCert;
class DlgReqRecertRootCA;
class DlgReqRecertSubCA;
class DlgReqSubcaRecert;
} // namespace Ui

namespace requests {

// The default end of a key or certificate validity: ten years after the
// start, on the same time of day (29 February falls on 28 February).
QDateTime DefaultValidityEnd(const QDateTime& start);

// One validity period of a dialog as a date picker and a time picker each
// for its start and end, with the construction moment and whether the user
// touched the start.
struct ValidityPickers {
    QDateEdit* fromDate = nullptr;
    QTimeEdit* fromTime = nullptr;
    QDateEdit* toDate = nullptr;
    QTimeEdit* toTime = nullptr;
    bool fromChanged = false;

    // Start and end as the pickers hold them (local time).
    QDateTime From() const;
    QDateTime To() const;
    void Set(const QDateTime& from, const QDateTime& to);
    // Marks fromChanged whenever a start picker changes.
    void Watch(QObject* owner);
    // The checks of OK: a touched start before the construction moment is
    // put right or refused (question), then the start must lie before the
    // end and not within half a second of it. False keeps the dialog open.
    bool Check(const QDateTime& constructed, uint32_t laterText, uint32_t equalText);
};

// A local moment as the requests carry it, "YYYYMMDDhhmmssZ" in UTC;
// nothing for a moment that does not exist.
[[nodiscard]] std::optional<QString> UtcMomentText(const QDateTime& local);

// The subject elements of a profile in a list of six columns: the subject
// RDN rules, then the subjectAltName rules. Rows of locked elements cannot
// be selected; values change by a double click or in place.
class CIdentityList : public QObject, public CRovDlgListInterface {
    Q_OBJECT
public:
    using Element = std::variant<vocabulary::CDlgRDN_DATA, vocabulary::CExtDlgGN_DATA>;

    // cross: the form of the cross-certificate request (general names shown
    // by their own texts, a check image per row).
    CIdentityList(CSortedListCtrl* list, const QString& layoutKey, bool cross, QWidget* owner);

    // Columns, stored layout and hooks.
    void Setup();
    void Clear();
    // The elements of the profile stored under id.
    void Load(const vocabulary::CRovXmlParseInterface& store, int32_t id);
    // Checks every element in order; the first failing one is shown, its row
    // selected. False when one fails.
    bool Check();
    // The subject attributes of the non-empty RDN values and the general
    // names that have a value, afresh.
    bool Convert();
    void SaveLayout();

    const std::vector<Element>& Elements() const { return m_elements; }
    int RowOf(size_t element) const { return m_rows.at(element); }
    // The element's value typed in its row (editable rows only).
    bool SetValue(int row, const QString& value);

    std::vector<vocabulary::TypeValPtr> m_subject;
    std::vector<vocabulary::GnamePtr> m_altNames;

    bool ColorRow1(ListCellColors& cell) override;
    bool FindEditRow(int& row, int& column, int direction) override;

private:
    Element* ElementOfRow(int row);
    bool Editable(int row);
    bool InPlace(int row);
    QStringList RowTexts(const Element& element) const;
    void ShowRow(int row);
    void OnDoubleClick(int row);
    void OnBeginEdit(int row, int column);
    void OnEndEdit(ListEditResult* result);
    void OnSelectionChanged();

    CSortedListCtrl* m_listCtrl;
    QString m_layoutKey;
    bool m_cross;
    QWidget* m_owner;
    std::vector<Element> m_elements;
    std::vector<int> m_rows;  // per element, -1 for a hidden one
};

// The root CA self-certificate (root) or the sub-CA request of a CA, of an
// X.509 (format 1) or CV (format 2) profile.
class CDlgReqRootCa : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqRootCa, 1, 0)
    CDlgReqRootCa(int32_t format, bool root, int32_t caId, CRovDoc* doc, QWidget* parent);
    ~CDlgReqRootCa() override;

    // The four moments as UTC texts; false when one does not exist.
    bool PrepareDates();

    // After OK.
    QString m_strCvcCountry, m_strCvcMnemonic, m_strCvcSequence, m_strCvcHolder;
    int32_t m_nHsm = -1;
    int32_t m_nKeyMethod = 0;  // 0 a new key, 1 a key the module holds
    QString m_strKeyId;
    int32_t m_nHash = -1;
    int32_t m_nProfileKind = 0;
    QString m_strCvcType;
    QDateTime m_keyFrom, m_keyTo, m_certFrom, m_certTo;  // local time
    QString m_strKeyFrom, m_strKeyTo, m_strCertFrom, m_strCertTo;  // after PrepareDates
    const QDateTime m_constructed;

    CIdentityList& Identity() { return *m_identity; }

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyKeyMethod();
    void PickCountry();
    bool CheckCvc();
    // The identity list's column layout, when the form shows the list.
    void SaveLayout();
    void OnOK();
    void OnCancel();

    std::unique_ptr<Ui::DlgReqRootCa> m_ui;
    int32_t m_format;
    bool m_root;
    int32_t m_caId;
    ValidityPickers m_key, m_cert;
    std::unique_ptr<CIdentityList> m_identity;
};

// A cross-certificate request of a CA certificate's key.
class CDlgReqCrossCa : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqCrossCa, 1, 0)
    CDlgReqCrossCa(CRovDoc* doc, QWidget* parent);
    ~CDlgReqCrossCa() override;

    // After OK.
    QString m_strProfile;
    int32_t m_nProfile = -1;
    int32_t m_nHash = -1;

    CIdentityList& Identity() { return *m_identity; }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void LoadProfile();
    void OnOK();
    void OnCancel();

    std::unique_ptr<Ui::DlgReqCrossCa> m_ui;
    std::unique_ptr<CIdentityList> m_identity;
};

// The import of a CA certificate whose key a module of the space holds.
class CDlgReqImpCaCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqImpCaCert, 1, 0)
    CDlgReqImpCaCert(int32_t format, CRovDoc* doc, const QString& certPath, QWidget* parent);
    ~CDlgReqImpCaCert() override;

    bool PrepareDates();

    // After OK.
    QDateTime m_keyFrom, m_keyTo;
    QString m_strKeyFrom, m_strKeyTo;
    int32_t m_nHsm = -1;
    QString m_strKeyId;
    const QDateTime m_constructed;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgReqImpCaCert> m_ui;
    int32_t m_format;
    QString m_certPath;
    ValidityPickers m_key;
};

// The import of the certificate a superior CA issued for this CA's request.
class CDlgReqImpSubCaCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqImpSubCaCert, 1, 0)
    CDlgReqImpSubCaCert(int32_t format, const QString& certPath, QWidget* parent);
    ~CDlgReqImpSubCaCert() override;

    // The key's end only.
    bool PrepareDates();

    QDateTime m_keyFrom, m_keyTo;
    QString m_strKeyTo;
    const QDateTime m_constructed;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    std::unique_ptr<Ui::DlgReqImpSubCaCert> m_ui;
    int32_t m_format;
    QString m_certPath;
    ValidityPickers m_key;
};

// The new validity of a root CA certificate's recertification.
class CDlgReqRecertRootCA : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqRecertRootCA, 1, 0)
    explicit CDlgReqRecertRootCA(QWidget* parent);
    ~CDlgReqRecertRootCA() override;

    bool PrepareDates();

    QDateTime m_keyFrom, m_keyTo, m_certFrom, m_certTo;
    QString m_strKeyFrom, m_strKeyTo, m_strCertFrom, m_strCertTo;
    const QDateTime m_constructed;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgReqRecertRootCA> m_ui;
    ValidityPickers m_key, m_cert;
};

// The hash function of a sub-CA's recertification request.
class CDlgReqRecertSubCA : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqRecertSubCA, 1, 0)
    explicit CDlgReqRecertSubCA(QWidget* parent);
    ~CDlgReqRecertSubCA() override;

    int32_t m_nHash = -1;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgReqRecertSubCA> m_ui;
};

// A CA certificate request with the current key pair: the hash and the key's end.
class CDlgReqSubcaRecert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqSubcaRecert, 1, 0)
    explicit CDlgReqSubcaRecert(QWidget* parent);
    ~CDlgReqSubcaRecert() override;

    bool PrepareDates();

    int32_t m_nHash = -1;
    QDateTime m_keyTo;
    QString m_strKeyTo;
    const QDateTime m_constructed;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgReqSubcaRecert> m_ui;
};

} // namespace requests
