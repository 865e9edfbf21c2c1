// The about box: the program, its version with the minimum server version,
// its build and the operating system.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class RovAbout;
}

namespace shell {

// The oldest server version the program works with.
inline constexpr char16_t kMinServerVersion[] = u"5.0.0";

class CRovAbout : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CRovAbout, 1, 0)

    // systemVersion: the operating system's name and version.
    explicit CRovAbout(QString systemVersion, QWidget* parent = nullptr);
    ~CRovAbout() override;

protected:
    void FillDialog() override;

private:
    void ShowBuild(bool show);

    std::unique_ptr<Ui::RovAbout> m_ui;
    QString m_systemVersion;
};

}  // namespace shell
