// The card printing page of the options sheet: graphic previews, which card
// sides are printed with which ribbon, printing on issued tokens, laser and
// lamination switches and the two steps Evolis printers take before a card
// is ejected.
#pragma once

#include "options/OptionsSheet.h"

#include <memory>

namespace Ui {
class OptPrnCard;
}  // namespace Ui

namespace options {

class COptPrnCard : public COptPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptPrnCard, 1, 0)
    explicit COptPrnCard(const CRovOption& options);
    ~COptPrnCard() override;

protected:
    void Prepare() override;
    void ShowValues(const CRovOption& data) override;
    void AfterShow() override;
    bool TakeValues(CRovOption& data) override;
    void WriteValues(COptionWriter& writer, const CRovOption& data) const override;
    void CopyValues(const CRovOption& from, CRovOption& to, Use use) const override;

private:
    std::unique_ptr<Ui::OptPrnCard> m_ui;
};

}  // namespace options
