// A rich text control that shows and writes RTF documents and fills their
// placeholders: a tag store's tags and the copy-number fields of a
// multi-copy printout.
#pragma once

#include "core/VersionObj.h"

#include <QTextCursor>
#include <QTextEdit>

class CSmartTag;

class NewGui_OleRichEditCtrl : public QTextEdit, public CVersionObj {
    Q_OBJECT
public:
    TARNEL_VERSION(NewGui_OleRichEditCtrl, 1, 0)

    enum class Source { None, Resource, File, Buffer };

    explicit NewGui_OleRichEditCtrl(QWidget* parent = nullptr);

    // Each load empties the control first and returns the bytes read; 0 when
    // the source cannot be read or is not RTF (GetLastError tells why).
    qint64 LoadRtfResource(const QString& resourcePath);
    qint64 LoadRtfFile(const QString& path);
    qint64 LoadRtfBuffer(const QByteArray& data);
    // Bytes written; 0 when the file cannot be written.
    qint64 SaveRtfFile(const QString& path);
    QByteArray SaveRtfBuffer() const;
    // Loads the last resource or file again.
    qint64 ReloadSource();
    Source GetSource() const { return m_source; }
    const QString& GetLastError() const { return m_lastError; }

    // Replaces every tag of the store by its value.
    bool ApplyTags(CSmartTag& tags);
    // Fills "$(CopyNum)" (its first occurrence, remembered for the next
    // copy) and every "$(CopyAll)".
    bool SetCopyNumbers(int copy, int copies);
    // True when at least one occurrence was replaced.
    bool ReplaceAll(const QString& text, const QString& replacement);

private:
    qint64 Load(const QByteArray& data);

    Source m_source = Source::None;
    QString m_path;  // file or resource path
    QString m_lastError;
    bool m_copyNumberFound = false;
    int m_copyFirst = 0;
    int m_copyEnd = 0;
};
