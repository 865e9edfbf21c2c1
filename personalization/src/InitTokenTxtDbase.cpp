/*
 * Keeps a text table of token serial numbers and SO-PINs in memory, one tab-separated pair a line,
 * and looks up the SO-PIN of a serial. SetPath names the file, Load reads it and insists on one
 * tab in each line, and Check then looks at the contents of the pairs. The lines hold secrets,
 * which is why raw bytes, working texts and stored lines go through a wipe.
 */
#include "personalization/InitTokenTxtDbase.h"

#include "personalization/PersReport.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "resources/string_ids.h"

#include <QFile>

#include <openssl/crypto.h>

namespace personalization {

namespace {

// Serial number and SO-PIN of a line with one tab.
void Split(const QString& line, QString& serial, QString& soPin)
{
    // For A17, a tab and 9931 the tab is at 3, giving A17 and 9931; without a tab, left(-1)
    // returns the whole line as the serial and the SO-PIN is null.
    const qsizetype tab = line.indexOf(u'\t');
    serial = line.left(tab);
    soPin = tab < 0 ? QString() : line.mid(tab + 1);
}

} // namespace

CInitTokenTxtDbase::~CInitTokenTxtDbase()
{
    Clear();
}

void CInitTokenTxtDbase::Copy(const CInitTokenTxtDbase& other)
{
    Clear();
    m_path = other.m_path;
    m_folder = other.m_folder;
    m_lineCount = other.m_lineCount;
    m_lines = other.m_lines;
}

void CInitTokenTxtDbase::SetPath(const QString& path)
{
    m_path = path;
    SetFolder(path);
}

void CInitTokenTxtDbase::SetFolder(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (cut >= 0)
        m_folder = path.left(cut + 1);
}

void CInitTokenTxtDbase::Clear()
{
    for (QString& line : m_lines)
        WipeText(line);
    m_lines.clear();
    m_lineCount = 0;
}

bool CInitTokenTxtDbase::Load()
{
    QByteArray data;
    if (const RegularFileResult read = ReadRegularFile(m_path, kMaxSoPinTableBytes, data);
        read != RegularFileResult::Ok) {
        OPENSSL_cleanse(data.data(), size_t(data.size()));
        if (read == RegularFileResult::OpenFailed)
            AfxMessageBox(IDS_PROFILE_FILE_OPEN_FAILED, MB_OK | MB_ICONERROR);
        else
            AfxMessageBox(RegularFileMessage(read, m_path), MB_OK | MB_ICONERROR);
        return false;
    }
    m_lineCount = 0;
    // The whole file is one text: no line is cut at any length.
    QString text = QString::fromLocal8Bit(data);
    OPENSSL_cleanse(data.data(), size_t(data.size()));
    // Without this a file with CRLF line ends would leave a carriage return at the end of each
    // SO-PIN.
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    WipeText(text);
    // A closing line feed yields one empty last piece, which is no record. Empty lines elsewhere
    // stay and fail the tab test.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        m_lines << line;
        ++m_lineCount;
        WipeText(line);
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].count(u'\t') != 1) {
            AfxMessageBox(FormatRes(IDS_SOPIN_TABLE_BAD_RECORD, i + 1), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

bool CInitTokenTxtDbase::Check()
{
    qsizetype soPinLength = -1, serialLength = -1;
    bool soPinDiffers = false, serialDiffers = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString serial, soPin;
        Split(m_lines[i], serial, soPin);
        const qsizetype soLength = soPin.size();
        WipeText(soPin);
        if (serial.isEmpty()) {
            AfxMessageBox(FormatRes(IDS_SOPIN_TABLE_NO_SERIAL, i + 1), MB_OK | MB_ICONERROR);
            return false;
        }
        if (soLength == 0) {
            AfxMessageBox(FormatRes(IDS_SOPIN_TABLE_NO_SOPIN, i + 1), MB_OK | MB_ICONERROR);
            return false;
        }
        if (i == 0) {
            soPinLength = soLength;
            serialLength = serial.size();
            continue;
        }
        // Lengths are measured against the first line: SO-PINs of 8, 8 and 6 characters give one
        // message naming 8. Differing lengths are only reported; the result stays true.
        soPinDiffers = soPinDiffers || soLength != soPinLength;
        serialDiffers = serialDiffers || serial.size() != serialLength;
    }
    if (soPinDiffers)
        AfxMessageBox(FormatRes(IDS_SOPIN_TABLE_SOPIN_LENGTH, int(soPinLength)), MB_OK | MB_ICONERROR);
    if (serialDiffers)
        AfxMessageBox(FormatRes(IDS_SOPIN_TABLE_SERIAL_LENGTH, int(serialLength)), MB_OK | MB_ICONERROR);
    return true;
}

QString CInitTokenTxtDbase::FindSoPin(const QString& serial) const
{
    for (const QString& line : m_lines) {
        QString s, soPin;
        Split(line, s, soPin);
        // The first matching line wins, and the returned SO-PIN is the caller's to wipe.
        if (!s.isEmpty() && !soPin.isEmpty() && s == serial)
            return soPin;
        WipeText(soPin);
    }
    return QString();
}

} // namespace personalization
