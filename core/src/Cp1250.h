// Text in the system's 8-bit code page (Windows-1250), byte for character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Every byte becomes one character.
QString FromCp1250(QByteArrayView bytes);
// Every character becomes one byte; a character the code page cannot hold
// (or half of a surrogate pair) becomes "?".
QByteArray ToCp1250(QStringView text);
