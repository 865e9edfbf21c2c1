// The identifier, creation time, name and description of a CA type, a
// virtual space data type or an X.509 profile type.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class InfoIDDaNaOp;
}

namespace shell {

class CInfoIDDaNaOp : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CInfoIDDaNaOp, 1, 0)

    CInfoIDDaNaOp(int objectId, CRovDoc* doc, QWidget* parent = nullptr);
    ~CInfoIDDaNaOp() override;

protected:
    // Sets the title, loads; true when the four texts were filled.
    virtual bool LoadInfo(int objectId) = 0;
    void FillDialog() override;
    // The texts from a loaded record (created -1: unset).
    void SetTexts(int64_t created, const char16_t* name, const char16_t* description);

    QString m_id, m_created, m_name, m_description;

private:
    std::unique_ptr<Ui::InfoIDDaNaOp> m_ui;
    int m_objectId;
};

class CInfoCaType : public CInfoIDDaNaOp {
    Q_OBJECT
public:
    using CInfoIDDaNaOp::CInfoIDDaNaOp;

protected:
    bool LoadInfo(int objectId) override;
};

class CInfoVSpaceDataType : public CInfoIDDaNaOp {
    Q_OBJECT
public:
    using CInfoIDDaNaOp::CInfoIDDaNaOp;

protected:
    bool LoadInfo(int objectId) override;
};

class CInfoX509ProfType : public CInfoIDDaNaOp {
    Q_OBJECT
public:
    using CInfoIDDaNaOp::CInfoIDDaNaOp;

protected:
    bool LoadInfo(int objectId) override;
};

}  // namespace shell
