// A binary archive in the class library's layout: little-endian numbers and
// length-prefixed strings, written to or read from bytes in memory (the
// caller reads or writes the file whole).
#pragma once

#include "core/RovException.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A file that cannot be read as the archive it should be.
class CArchiveException : public CSimpleException {
public:
    enum Cause { none = 0, generic = 1, endOfFile = 3, badIndex = 5, badSchema = 7 };
    explicit CArchiveException(Cause cause, uint32_t messageId = 15902) : CSimpleException(messageId), m_cause(cause) {}
    // A file's fault; the message's %1 is the file's path.
    CArchiveException(Cause cause, QString fileName, uint32_t messageId)
        : CSimpleException(messageId), m_cause(cause), m_fileName(std::move(fileName))
    {
    }
    Cause GetCause() const { return m_cause; }
    const QString& GetFileName() const { return m_fileName; }
    QString GetErrorMessage() const override;
    const char* what() const noexcept override { return "CArchiveException"; }

private:
    Cause m_cause;
    QString m_fileName;
};

class CArchive {
public:
    // An archive that stores into its own bytes.
    CArchive() : m_storing(true) {}
    // An archive that loads from the bytes; a read past their end throws
    // CArchiveException(endOfFile).
    explicit CArchive(QByteArray bytes) : m_bytes(std::move(bytes)), m_storing(false) {}

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    const QByteArray& GetBytes() const { return m_bytes; }
    // Bytes not read yet.
    qsizetype Remaining() const { return m_bytes.size() - m_pos; }

    void WriteByte(uint8_t v) { WriteRaw(&v, 1); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    // The wide form: 0xFF, 0xFFFE, the length in characters (one byte below
    // 255, else 0xFF and 16 bits below 0xFFFE, else 0xFF 0xFFFF and 32 bits)
    // and the UTF-16 characters without a terminator.
    void WriteString(const QString& s);

    uint8_t ReadByte();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    // The wide form, or the 8-bit form (no marker; Windows-1250 bytes).
    QString ReadString();

private:
    void WriteRaw(const void* data, qsizetype n) { m_bytes.append(static_cast<const char*>(data), n); }
    const char* Take(qsizetype n);

    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_storing;
};
