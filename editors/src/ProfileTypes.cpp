/*
 * Fills a combo box with format and type pairs from the document's dictionaries, and checks a
 * profile name against the server. Both functions take the document by pointer and cope with null:
 * the combo then stays empty, and the name check ends in the failure message. The caller's widgets
 * are changed in place.
 */
#include "ProfileTypes.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

namespace editors {

void FillProfileTypes(QComboBox& combo, CRovDoc* doc, bool withCvc)
{
    combo.clear();
    if (!doc)
        return;
    CRovDictionaries& dicts = doc->Dictionaries();
    // Both dictionaries are needed for the pairs, so if either is not loaded the loader is started
    // and waited for, which blocks the caller.
    if (!dicts.profTypes.IsLoaded() || !dicts.profFormats.IsLoaded()) {
        dicts.StartLoader(doc);
        dicts.WaitForWorkers();
    }
    int fpos = 0, formatId = 0;
    QString formatName;
    while (dicts.profFormats.GetNext(fpos, formatId, formatName)) {
        if (formatId == 2 && !withCvc)
            continue;
        int tpos = 0, typeId = 0;
        QString typeName;
        while (dicts.profTypes.GetNext(tpos, typeId, typeName)) {
            if (formatId == 2 && (typeId == 5 || typeId == 6))
                continue;
            // Format 1 with type 5 gives 0x0105, that is 261. Only the low byte of the type
            // survives, so a type id above 255 would collide with another.
            combo.addItem(formatName + QLatin1Char('/') + typeName, ((formatId << 8) | (typeId & 0xFF)) & 0xFFFF);
        }
    }
    combo.setCurrentIndex(-1);
}

void CheckProfileName(CRovDoc* doc, QLineEdit& nameEdit)
{
    const QString typed = nameEdit.text();
    const QString name = typed.trimmed();
    if (name != typed)
        nameEdit.setText(name);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    // Stays -1 without a document, so that case is reported as a failed call and not as a free
    // name.
    int rc = -1;
    if (doc) {
        const BrixHandles h = doc->GetHandles();
        rc = brix_CheckX509Name(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                reinterpret_cast<const char16_t*>(name.utf16()), &count);
    }
    QGuiApplication::restoreOverrideCursor();
    if (rc != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (count == 0)
        AfxMessageBox(FormatRes(IDS_X509_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(FormatRes(IDS_X509_NAME_EXISTS, name), MB_OK | MB_ICONWARNING);
}

} // namespace editors
