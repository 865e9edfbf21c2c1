// The editors of the value extensions: key identifiers, basic constraints,
// hold instruction, key usage, extended key usage and raw DER extensions,
// and the number box of the policy qualifier editor.
#pragma once

#include "editors/ExtDlgForm.h"
#include "vocabulary/ProfileXml.h"

#include <memory>

namespace Ui {
class ExtDlgAKI;
class ExtDlgBC;
class ExtDlgHIC;
class ExtDlgKU;
class ExtDlgSKI;
class ExtDlgDER;
class ExtDlgEKU;
class ExtDlgInputInt;
}  // namespace Ui

namespace editors {

class CExtDlgAKI : public CExtDlgForm<vocabulary::CExtDlgAKI_DATA, Ui::ExtDlgAKI> {
public:
    TARNEL_VERSION(CExtDlgAKI, 1, 0)
    explicit CExtDlgAKI(QWidget* parent);
    ~CExtDlgAKI() override;
    bool GetXml(QString& xml) override;

protected:
    void FillDialog() override;
    void OnOK() override;
};

class CExtDlgBC : public CExtDlgForm<vocabulary::CExtDlgBC_DATA, Ui::ExtDlgBC> {
public:
    TARNEL_VERSION(CExtDlgBC, 1, 0)
    explicit CExtDlgBC(QWidget* parent);
    ~CExtDlgBC() override;
    bool GetXml(QString& xml) override;
    bool IsGreenLabel(int id) override { return id == 23257; }

protected:
    void FillDialog() override;
    void OnOK() override;

private:
    void ApplyCa();
};

// The record keeps the code (0 none, 1 callissuer, 2 reject), never a list position.
class CExtDlgHIC : public CExtDlgForm<vocabulary::CExtDlgHIC_DATA, Ui::ExtDlgHIC> {
public:
    TARNEL_VERSION(CExtDlgHIC, 1, 0)
    explicit CExtDlgHIC(QWidget* parent);
    ~CExtDlgHIC() override;
    bool GetXml(QString& xml) override;
    // The record of a new editor has no code chosen.
    bool IsChosen() const { return m_chosen; }
    bool Load(const CExtDlgBase_DATA* record) override;

protected:
    void FillDialog() override;
    void OnOK() override;
    bool m_chosen = false;
};

class CExtDlgKU : public CExtDlgForm<vocabulary::CExtDlgKU_DATA, Ui::ExtDlgKU> {
public:
    TARNEL_VERSION(CExtDlgKU, 1, 0)
    explicit CExtDlgKU(QWidget* parent);
    ~CExtDlgKU() override;
    bool GetXml(QString& xml) override;

protected:
    void FillDialog() override;
    void OnOK() override;
};

class CExtDlgSKI : public CExtDlgForm<vocabulary::CExtDlgSKI_DATA, Ui::ExtDlgSKI> {
public:
    TARNEL_VERSION(CExtDlgSKI, 1, 0)
    explicit CExtDlgSKI(QWidget* parent);
    ~CExtDlgSKI() override;
    bool GetXml(QString& xml) override;

protected:
    void FillDialog() override;
    void OnOK() override;

private:
    void ApplyMethod();
    void OnConvert();
    bool m_removeLineEnds = true;
};

class CExtDlgDER : public CExtDlgForm<vocabulary::CExtDlgDER_DATA, Ui::ExtDlgDER> {
public:
    TARNEL_VERSION(CExtDlgDER, 1, 0)
    // The largest file whose bytes the value takes: their hexadecimal text
    // is a profile's longest value.
    static constexpr qint64 kMaxFileBytes = vocabulary::kMaxProfileValue / 2;
    explicit CExtDlgDER(QWidget* parent);
    ~CExtDlgDER() override;
    bool GetXml(QString& xml) override;

protected:
    void FillDialog() override;
    void OnOK() override;

private:
    void OnLoad();
};

class CExtDlgEKU : public CExtDlgForm<vocabulary::CExtDlgEKU_DATA, Ui::ExtDlgEKU> {
public:
    TARNEL_VERSION(CExtDlgEKU, 1, 0)
    explicit CExtDlgEKU(QWidget* parent);
    ~CExtDlgEKU() override;
    bool GetXml(QString& xml) override;

protected:
    void FillDialog() override;
    void OnOK() override;

private:
    void UpdateMove();
    void Move(int delta);
    void OnAdd();
    void OnRemove();
    QString m_result;
};

// The number box: digits only, OK once the text was changed to a non-empty one.
class CExtDlgInputInt : public CRovDialog {
public:
    TARNEL_VERSION(CExtDlgInputInt, 1, 0)
    explicit CExtDlgInputInt(QWidget* parent);
    ~CExtDlgInputInt() override;
    QString m_strText;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::ExtDlgInputInt> m_ui;
};

}  // namespace editors
