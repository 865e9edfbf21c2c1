// A template file (RTF or plain text in the Windows-1250 code page) held as
// lines: placeholders are replaced from a tag store, copies of a multi-copy
// printout are numbered through "$(CopyNum)" and "$(CopyAll)", and the
// result is written to a file or joined into one buffer.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CDynBuff;
class CSmartTag;

class CTextFile {
public:
    CTextFile() = default;
    virtual ~CTextFile() = default;

    // Reads the file as lines, each with the line feed it was read with (a
    // carriage return before it is dropped); a line longer than 2047 bytes
    // becomes several lines of at most 2047 bytes, only the last with the
    // line feed. Forgets the copy number. Returns the number of lines; 0,
    // keeping the previous lines, when the file cannot be opened.
    int Read(const QString& path);
    // Writes the lines in Windows-1250 (characters it cannot hold become
    // "?"), each line feed as carriage return and line feed. Returns the
    // number of lines written; 0 when the file cannot be created.
    int Write(const QString& path);
    // Writes the bytes to the path and reads them back as lines; 0 when the
    // file cannot be created.
    int LoadFromBuffer(const void* bytes, int32_t length, const QString& path);
    // Joins the lines, each followed by "\n", into a new buffer in
    // Windows-1250 with a zero byte after the text; the size is the whole
    // buffer. False (and an empty buffer) when memory runs out.
    bool Join(CDynBuff& out) const;

    // Replaces every occurrence of the placeholder in every line, left to
    // right, the search going on behind each inserted value; true when a
    // line changed. An empty placeholder replaces nothing.
    bool ReplaceInLines(const QString& placeholder, const QString& value);
    // Replaces the store's placeholders in one pass over each line, so a
    // value is never searched for placeholders again; true.
    bool ReplaceTags(const CSmartTag& store);
    // The same with the prefix in front of each name.
    bool ReplaceTagsPrefixed(const CSmartTag& store, const QString& prefix);

    // Replaces every "$(CopyAll)" by the number of copies, then places the
    // copy number: where it was placed before, or else at the first
    // "$(CopyNum)" of the file. False when there is no such place.
    bool SetCopyNumber(int copy, int copies);
    // The copy blocks of copy "copy" of "copies": the same numbering.
    bool ExpandCopies(int copy, int copies) { return SetCopyNumber(copy, copies); }

    // Holds the text as lines, each with its line feed; forgets the copy
    // number. The lines as one text again.
    void SetText(const QString& text);
    QString GetText() const { return m_lines.join(QString()); }

    const QStringList& GetLines() const { return m_lines; }
    int GetLineCount() const { return m_lineCount; }

    // Where the copy number was placed: line and columns [start, end).
    struct CopyMark {
        bool placed = false;
        qsizetype start = -1;
        qsizetype end = -1;
        qsizetype line = -1;
    };

private:
    QStringList m_lines;
    CopyMark m_copy;
    int m_lineCount = 0;
};
