// The small dialogs on cases, e-mail messages and production: what a case
// holds and who signed it, one e-mail message, and the production status
// change of a structure node's token requests or e-mails.
#pragma once

#include "gui/RovDialog.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class CRovDoc;

namespace Ui {
class DlgCaseItems;
class DlgEmailShow;
class DlgGroupPreprod;
}

class CDlgCaseItems : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCaseItems, 1, 0)
    CDlgCaseItems(CRovDoc* doc, int caseId, QWidget* parent);
    ~CDlgCaseItems() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    std::unique_ptr<Ui::DlgCaseItems> m_ui;
    int m_caseId;
};

class CDlgEmailShow : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgEmailShow, 1, 0)
    CDlgEmailShow(int messageId, CRovDoc* doc, QWidget* parent);
    ~CDlgEmailShow() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgEmailShow> m_ui;
    int m_messageId;
};

// Mode 0 takes a node's accepted token requests into production, 1 releases
// its produced ones, 2 accepts its e-mails for sending. A node must be
// chosen, and the change is confirmed with the number of items it moves.
class CDlgGroupPreprod : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgGroupPreprod, 1, 0)
    enum Mode { Receive = 0, Release = 1, Emails = 2 };

    CDlgGroupPreprod(int mode, CRovDoc* doc, QWidget* parent);
    ~CDlgGroupPreprod() override;

    // The end of the day, 23:59:59 local time, in seconds since 1970.
    static int64_t DayEnd(const QDate& day);

protected:
    void FillDialog() override;

private:
    struct Inputs {
        int node = -1;
        uint8_t branch = 0;
        int64_t dayEnd = 0;
    };
    Inputs ReadInputs() const;
    // The count of the mode's call; nothing when it fails.
    std::optional<int> Count(const Inputs& in);
    void OnCount();
    void OnExecute();

    std::unique_ptr<Ui::DlgGroupPreprod> m_ui;
    int m_mode;
};
