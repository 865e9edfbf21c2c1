// A text table of token SO-PINs by token serial number: one record a line,
// the serial number, one tab and the SO-PIN. The SO-PINs are secret: the
// table wipes its lines when it is cleared or destroyed.
#pragma once

#include <QString>
#include <QStringList>

namespace personalization {

class CInitTokenTxtDbase {
public:
    CInitTokenTxtDbase() = default;
    CInitTokenTxtDbase(const CInitTokenTxtDbase&) = delete;
    CInitTokenTxtDbase& operator=(const CInitTokenTxtDbase&) = delete;
    virtual ~CInitTokenTxtDbase();

    void Copy(const CInitTokenTxtDbase& other);
    // The table's file; its folder is taken from it.
    void SetPath(const QString& path);
    const QString& GetPath() const { return m_path; }
    // The path up to and including its last "\" or "/"; unchanged without one.
    void SetFolder(const QString& path);
    const QString& GetFolder() const { return m_folder; }
    void Clear();
    // A table file larger than this is not read.
    static constexpr qint64 kMaxSoPinTableBytes = qint64(16) << 20;
    // Reads the file (system code page); false, with an error box, when it
    // cannot be read (also when it is no regular file or larger than the
    // bound) or a line has not exactly one tab. The lines read stay.
    bool Load();
    // False, with an error box, at the first record without serial number or
    // SO-PIN; length differences from the first record are shown but pass.
    bool Check();
    // The SO-PIN of the first complete record with exactly that serial number.
    QString FindSoPin(const QString& serial) const;
    int GetLineCount() const { return m_lineCount; }

private:
    QString m_path, m_folder;
    QStringList m_lines;
    int m_lineCount = 0;
};

} // namespace personalization
