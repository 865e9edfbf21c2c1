// The subscriber import file: a tab-separated text whose header names the
// subscriber's parent node, the node's profile, the subscriber profile, the
// profile's attributes and then the columns of each certificate
// ("Cert_<n>_<field>"); every further line is one subscriber and the
// certificates to issue for it. The batch runs walk its records, register
// the subscribers, fill the request builders and write their report files
// with it; nothing here shows a window but the load's error boxes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class CSmartTag;
class CStrReplacer;
class CUlvClient;
class IBrixDocument;

namespace remote {
class ISubscriberProfile;
}
namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CTxtDbase {
public:
    // Certificate numbers run from 1 to kMaxCertificates - 1.
    static constexpr int kMaxCertificates = 32;
    // An import file larger than this is not read.
    static constexpr qint64 kMaxImportFileBytes = qint64(64) << 20;
    // Batch conversion code of UTF-8; the other codes are the encodings of
    // the options page (0: the system's 8-bit code page).
    static constexpr int kUtf8 = 26;
    // Registration modes of ImportSubscriber.
    enum Mode : int { kFindOrCreate = 0, kCreate = 1, kMustExist = 2 };

    CTxtDbase() = default;
    CTxtDbase(IBrixDocument* doc, const QString& path, bool listMode);
    virtual ~CTxtDbase();

    // Path, folder, header, counts, columns, records and list mode; not the
    // first names, the profile, the document nor the certificate tags.
    void Copy(const CTxtDbase& other);
    void ClearColumns();
    // The folder is the path up to and including its last "/" (or "\").
    void SetFolder(const QString& path);
    void SetSubscriberProfile(std::shared_ptr<const remote::ISubscriberProfile> profile);
    // The option Batch\BatchConversion.
    void SetConversion(int conversion) { m_conversion = conversion; }

    // Reads and checks the file; an error box and false on the first fault
    // (its text also in LastError).
    bool Load();
    QString LastError() const { return m_error; }

    int GetRecordCount() const { return m_recordCount; }
    int GetColumnCount() const { return m_columnCount; }
    int GetHighestCertificate() const { return m_highestCert; }
    // Record index from 0, without its line end; empty out of range.
    QString GetRecord(int index) const;
    QString GetSubscriberFieldName(int index) const;
    const QStringList& GetSubscriberFieldNames() const { return m_fieldNames; }
    // The field names of certificate number n (1 to 31).
    QStringList GetCertificateColumns(int number) const;
    const QString& GetPath() const { return m_path; }
    const QString& GetFolder() const { return m_folder; }

    // Builds the subscriber of record n (from 1) into client and, unless
    // checkOnly, finds, creates or updates it on the server. The node
    // loads the parent node. A value of the subscriber's columns that a form
    // would refuse fails the record before anything is sent, the error naming
    // its line and field. On false the reason is in error (possibly empty).
    bool ImportSubscriber(bool checkOnly, int record, CUlvClient& client, CUlvClient& node, int mode,
                          bool stopWhenDifferent, bool& created, bool& updated, QString& error);
    // Fills the editable items of the builder from the columns of
    // certificate index c (from 0) of record n (from 1); the "$$<field>"
    // tags of those values are kept for ReplaceCertificateTags. False when
    // an item that needs a value finds none.
    bool FillCertificateRequest(vocabulary::IdReqInterface& builder, int certIndex, int record);
    void ReplaceCertificateTags(QString& text) const;
    // "$$<column>" by record n's value in that column, for every column;
    // for a file name (path) each value is first made fit for one.
    void ReplaceRecordTags(QString& text, int record, bool path = false) const;

    // Report files, written byte for byte (no line-end translation); false,
    // writing nothing, when the file cannot be opened.
    bool CreateReportFile(const QString& path, bool header) const;
    bool AppendRecordLine(const QString& path, int record) const;
    // Fills the format with the tags of a and then b and appends it with a
    // line feed, as UTF-8 or Windows-1250.
    bool AppendReport(const QString& path, CSmartTag* a, CSmartTag* b, QString& format, bool utf8) const;
    // Appends the text as UTF-16LE, with a byte-order mark in an empty file.
    bool AppendUtf16Text(const QString& path, const QString& text) const;

    // The bytes of the file a record's value names: a relative path inside
    // the import file's folder; nothing (and the reason) otherwise.
    std::optional<QByteArray> ReadRecordFile(const QString& value, QString& error) const;

private:
    bool Fail(const QString& text);
    // A line in the option's encoding; nothing when that encoding cannot be used.
    std::optional<QString> Decode(const QByteArray& line) const;
    bool ParseHeader();
    // The values of record n (from 1), split at tabs, backspaces removed.
    QStringList Values(int record) const;

    IBrixDocument* m_doc = nullptr;
    std::shared_ptr<const remote::ISubscriberProfile> m_profile;
    QString m_path, m_folder, m_header, m_error;
    QByteArray m_rawHeader;
    QStringList m_fieldNames, m_firstNames, m_records;
    QList<QByteArray> m_rawRecords;
    // The file's line number (from 1) of each record.
    QList<int> m_recordLines;
    std::array<QStringList, kMaxCertificates> m_certColumns;
    int m_highestCert = -1, m_recordCount = -1, m_columnCount = -1;
    int m_conversion = 0;
    bool m_listMode = false;
    std::unique_ptr<CStrReplacer> m_certTags;
};

} // namespace issuance
