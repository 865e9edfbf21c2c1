// What the profile editor and the profile import share: the list of
// profile formats and types, and the check of a profile name on the server.
#pragma once

class CRovDoc;
class QComboBox;
class QLineEdit;

namespace editors {

// One entry per format and type ("format/type", item data format << 8 | type);
// withCvc: the CVC format too, without its CRL types; nothing selected.
void FillProfileTypes(QComboBox& combo, CRovDoc* doc, bool withCvc);
// Trims the name in the edit, asks the server whether the space has a profile
// of that name and says so in a message box.
void CheckProfileName(CRovDoc* doc, QLineEdit& nameEdit);

} // namespace editors
