/*
 * Turns version and locale strings into what the program shows: a three-part version text and a
 * numeric language id. ChooseUILanguage gathers candidates from the user's message variables, a
 * system locale file and LANG, in that order, and ChooseLanguage takes the first that is on offer.
 * An id of 0 stands for "no known language", so a source that fails simply gives way to the next.
 */
#include "log_viewer_app/Version.h"

#include "log_viewer_core/messages.h"

#include "gui/Icons.h"
#include "gui/Language.h"
#include "gui/VersionInfo.h"

#include "ui_TnAboutDialog.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>

namespace sevrin {

using namespace Qt::StringLiterals;

QString VersionText(const QString& product_version)
{
    // The version's first three numbers; one left out is 0 (1.0 is 1.0.0.0).
    static const QRegularExpression three(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    // Anchored at the start, so "v1" gives an empty text. Going through toInt drops leading zeros:
    // "10.02.3-rc1" becomes "10.2.3".
    const QRegularExpressionMatch m = three.match(product_version);
    if (!m.hasMatch())
        return {};
    return u"%1.%2.%3"_s.arg(m.captured(1).toInt()).arg(m.captured(2).toInt()).arg(m.captured(3).toInt());
}

QString GetFileVersionText(const QString& path)
{
    NewGui_VersionInfo info;
    if (!info.Load(path))
        return {};
    return VersionText(info.GetValue(u"ProductVersion"_s));
}

uint16_t LanguageOfLocale(const QString& locale)
{
    // Names are matched whole and by case: "de_AT" has its own id, while a country not listed
    // gives 0 even when its language is here.
    static const struct {
        const char16_t* name;
        uint16_t id;
    } kLocales[] = {
        {u"pl", 0x0415},    {u"pl_PL", 0x0415}, {u"en", 0x0409},    {u"en_US", 0x0409}, {u"en_GB", 0x0809},
        {u"en_AU", 0x0C09}, {u"en_CA", 0x1009}, {u"en_IE", 0x1809}, {u"de", 0x0407},    {u"de_DE", 0x0407},
        {u"de_AT", 0x0C07}, {u"fr", 0x040C},    {u"fr_FR", 0x040C}, {u"cs", 0x0405},    {u"cs_CZ", 0x0405},
        {u"sk", 0x041B},    {u"sk_SK", 0x041B}, {u"uk", 0x0422},    {u"uk_UA", 0x0422}, {u"ru", 0x0419},
        {u"ru_RU", 0x0419},
    };
    // "pl_PL.UTF-8@euro" -> "pl_PL"
    QString name = locale.trimmed();
    name = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    name = name.left(name.indexOf(u'@') < 0 ? name.size() : name.indexOf(u'@'));
    for (const auto& l : kLocales)
        if (name == QString::fromUtf16(l.name))
            return l.id;
    return 0;
}

uint16_t GetSystemUILanguage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u"LANG="_s)) {
            // The first LANG= line decides, even if its locale is unknown. LANGUAGE= does not
            // match, as the fifth character must be "=".
            QString value = line.mid(5);
            value.remove(u'"');
            return LanguageOfLocale(value);
        }
    }
    return 0;
}

uint16_t ChooseLanguage(const std::vector<uint16_t>& list, const std::vector<uint16_t>& candidates)
{
    if (list.empty())
        return 0;
    // Candidates are the outer loop, so their order wins over the list's: {1045, 1033} against an
    // offer of {1033, 1045} gives 1045.
    for (uint16_t c : candidates)
        for (uint16_t l : list)
            if (c != 0 && c == l)
                return c;
    return list.front();
}

namespace {

QString Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

// The language the user's messages are in: the first of LANGUAGE (its
// first entry), LC_ALL and LC_MESSAGES that is set.
uint16_t UserUILanguage()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        // An empty first entry, as in ":pl", counts as unset and the next variable is tried; an
        // unknown locale ends the search with 0.
        const QString v = Env(name).section(u':', 0, 0);
        if (!v.isEmpty())
            return LanguageOfLocale(v);
    }
    return 0;
}

} // namespace

uint16_t ChooseUILanguage(const std::vector<uint16_t>& list)
{
    return ChooseLanguage(list, {UserUILanguage(), GetSystemUILanguage(), LanguageOfLocale(Env("LANG"))});
}

bool ApplyUILanguage(uint16_t language)
{
    return gui::SetUiLanguage(language);
}

CTnAboutDialog::CTnAboutDialog(QWidget* parent)
    : CRovDialog(nullptr, parent, u"CTnAboutDialog"_s), m_ui(std::make_unique<Ui::TnAboutDialog>())
{
    m_ui->setupUi(this);
    m_ui->iconLabel->setPixmap(gui::TarnelIcon(501).pixmap(48, 48));
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CTnAboutDialog::~CTnAboutDialog() = default;

void CTnAboutDialog::FillDialog()
{
    m_ui->versionLabel->setText(Format(IDS_LV_ABOUT_TEXT, GetFileVersionText()));
}

} // namespace sevrin
