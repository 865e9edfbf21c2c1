// The confirmation before operator accounts are blocked for good: the
// account shown, and a random 8-digit code retyped.
#pragma once

#include "administration/GroupDialogs.h"

#include <cstdint>
#include <vector>

namespace Ui {
class DlgPermAcc;
}

namespace administration {

class CDlgPermAcc : public CDlgCode {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPermAcc, 1, 0)
    // accountIds: every account the confirmation covers, when more than the
    // one shown; their identifiers are listed.
    CDlgPermAcc(int accountId, CRovDoc* doc, QWidget* parent, std::vector<int32_t> accountIds = {});
    ~CDlgPermAcc() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgPermAcc> m_ui;
    int m_accountId;
    std::vector<int32_t> m_accountIds;
};

} // namespace administration
