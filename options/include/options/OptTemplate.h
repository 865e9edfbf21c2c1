// The template folders page of the options sheet: the six folders the
// program takes its document, label, card, envelope and report style
// templates from, each with a folder picker and a button that opens it.
#pragma once

#include "options/OptionsSheet.h"

#include <array>
#include <memory>

class QAbstractButton;
class QLineEdit;

namespace Ui {
class OptTemplate;
}  // namespace Ui

namespace options {

class COptTemplate : public COptPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptTemplate, 1, 0)
    static constexpr int kFolders = 6;
    explicit COptTemplate(const CRovOption& options);
    ~COptTemplate() override;

protected:
    void Prepare() override;
    void ShowValues(const CRovOption& data) override;
    bool TakeValues(CRovOption& data) override;
    void WriteValues(COptionWriter& writer, const CRovOption& data) const override;
    void CopyValues(const CRovOption& from, CRovOption& to, Use use) const override;

private:
    void OnPickFolder(int row);
    void OnOpenFolder(int row);
    struct Controls {
        QLineEdit* edit;
        QAbstractButton* pick;
        QAbstractButton* open;
    };
    std::array<Controls, kFolders> m_rows{};
    std::unique_ptr<Ui::OptTemplate> m_ui;
};

}  // namespace options
