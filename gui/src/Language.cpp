#include "gui/Language.h"

#include "core/ResString.h"

#include <QCoreApplication>
#include <QTranslator>

namespace gui {
namespace {

uint16_t g_langId = kLangPolish;

QTranslator& English()
{
    static QTranslator translator;
    return translator;
}

}  // namespace

bool SetUiLanguage(uint16_t langId)
{
    bool english = (langId & 0x3FF) == (kLangEnglish & 0x3FF);
    QCoreApplication::removeTranslator(&English());
    bool ok = true;
    if (english) {
        ok = English().load(QStringLiteral(":/i18n/tarnel_en.qm"));
        if (ok)
            QCoreApplication::installTranslator(&English());
    }
    g_langId = english && ok ? kLangEnglish : kLangPolish;
    SetResourceLanguage(g_langId);
    return ok;
}

uint16_t UiLanguage()
{
    return g_langId;
}

}  // namespace gui
