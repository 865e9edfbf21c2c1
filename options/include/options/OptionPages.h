// The program's options pages: general, notification, PKCS#12 key origin,
// batch runs, batch list colours, card reader, reader and printer pages for
// manual and automatic personalization, and personalization.
#pragma once

#include "options/OptionsSheet.h"

#include <memory>

namespace Ui {
class OptMain;
}  // namespace Ui

namespace options {

class COptMain : public COptPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptMain, 1, 0)
    explicit COptMain(const CRovOption& options);
    ~COptMain() override;

protected:
    void Prepare() override;
    void ShowValues(const CRovOption& data) override;
    bool TakeValues(CRovOption& data) override;
    void WriteValues(COptionWriter& writer, const CRovOption& data) const override;
    void CopyValues(const CRovOption& from, CRovOption& to, Use use) const override;
    void AfterApply(const CRovOption& applied) const override;

private:
    void OnBrowse();
    std::unique_ptr<Ui::OptMain> m_ui;
};

}  // namespace options
