/*
 * Loads each shared text from the resources on first request and keeps it under a mutex; a failed
 * load raises ThrowGUIException instead.
 */
#include "core/StrLoader.h"

#include "core/ResString.h"
#include "core/RovException.h"

CStrLoader& CStrLoader::Instance()
{
    static CStrLoader loader;
    return loader;
}

const QString& CStrLoader::Get(Text which)
{
    std::lock_guard lock(m_mutex);
    QString& text = m_texts[which];
    if (text.isEmpty()) {
        std::optional<QString> loaded = LoadResString(kIds[which]);
        if (!loaded)
            ThrowGUIException();
        text = *loaded;
    }
    return text;
}
