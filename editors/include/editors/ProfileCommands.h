// The list commands of X.509 and CVC profiles (new, modify, from a template,
// show, import, export, status), and the status changes of policies, number
// generators and subscriber profiles.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace editors {

// Puts the handlers into the lists' registry.
void RegisterProfileCommands();

// A profile file as the import reads it.
struct ProfileFile {
    QByteArray bytes;      // the document's bytes, without a byte-order mark
    QString text;          // the same as text
    int type = 0;          // the header's type; -1 when it is outside 0 to 255
    QString name, description;
    int kind = 0;          // 2 CVC, 1 X.509, 0 neither
    QString problem;       // why the profile reader refused the document
};

// Reads the file (UTF-8, a leading byte-order mark skipped) and its header.
// False with the message to show: the file cannot be read, is no regular
// file or is longer than a profile may be (the last two name the path as
// their %1), or it is no UTF-8, no whole XML document (a cut file) or a
// profile the profile reader refuses (its explanation, naming the element,
// in problem).
bool ReadProfileFile(const QString& path, ProfileFile& file, uint32_t& message);
// 2 when the text holds both "<cvcProfile>" and "</cvcProfile>", else 1 for
// both "<x509Profile>" and "</x509Profile>", else 0.
int ProfileDocumentKind(const QString& text);

} // namespace editors
