#include "shell/RovAbout.h"

#include "core/Format.h"
#include "gui/Controls.h"
#include "gui/VersionInfo.h"
#include "resources/string_ids.h"
#include "ui_RovAbout.h"

#include <QDialogButtonBox>

namespace shell {
namespace {

QString Compact(QString version)
{
    return version.replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' '));
}

}  // namespace

CRovAbout::CRovAbout(QString systemVersion, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CRovAbout")), m_ui(std::make_unique<Ui::RovAbout>()),
      m_systemVersion(std::move(systemVersion))
{
    m_ui->setupUi(this);
    SetIconId(501);
    ShowBuild(false);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

CRovAbout::~CRovAbout() = default;

void CRovAbout::ShowBuild(bool show)
{
    for (QWidget* w : {static_cast<QWidget*>(m_ui->separatorLine), static_cast<QWidget*>(m_ui->buildDateLabel),
                       static_cast<QWidget*>(m_ui->buildDateValue), static_cast<QWidget*>(m_ui->buildNumberLabel),
                       static_cast<QWidget*>(m_ui->buildNumberValue)})
        w->setVisible(show);
}

void CRovAbout::FillDialog()
{
    for (int id : {30020, 30017, 30018, 30019, 5006, 5007})
        GetToolTip().AddTool(gui::ctrl<QWidget>(this, id), static_cast<uint32_t>(id));
    m_ui->systemValue->setText(m_systemVersion);
    NewGui_VersionInfo info;
    if (info.Load()) {
        m_ui->programValue->setText(info.GetValue(QStringLiteral("FileDescription")) + QLatin1Char(' ') +
                                    GetResString(IDS_ABOUT_STANDARD));
        m_ui->copyrightValue->setText(info.GetValue(QStringLiteral("LegalCopyright")));
        m_ui->versionValue->setText(FormatRes(IDS_VERSION_WITH_SERVER,
                                              Compact(info.GetValue(QStringLiteral("ProductVersion"))),
                                              QString::fromUtf16(kMinServerVersion)));
        const QString build = info.GetValue(QStringLiteral("PrivateBuild"));
        // Drops 7 leading and 2 trailing characters, so a 20-character value yields the 11
        // characters from index 7. Below 9 characters the length would be negative, and the field
        // is left empty instead.
        m_ui->buildDateValue->setText(build.size() < 9 ? QString() : build.mid(7, build.size() - 9));
        m_ui->buildNumberValue->setText(Compact(info.GetValue(QStringLiteral("FileVersion"))));
    } else {
        m_ui->versionValue->setText(QString::fromUtf16(kMinServerVersion));
    }
    ShowBuild(true);
}

}  // namespace shell
