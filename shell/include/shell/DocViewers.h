// Viewers of content fetched before: a stored picture document, a stored
// rich-text document, and a text that can be copied to the clipboard.
#pragma once

#include "gui/RovDialog.h"

#include <QByteArray>

#include <memory>
#include <optional>

class CRovDictionaries;

namespace Ui {
class DocJpg;
class DocRtf;
class EditInfo;
}  // namespace Ui

namespace shell {

// "Dokument: ID: %d, Typ: %s, Format: %s" of the message number, with the
// names from the document type and format dictionaries (empty when missing
// or without dictionaries).
QString DocumentLabel(uint32_t messageId, int docId, int typeId, int formatId, const CRovDictionaries* dicts);

// A stored document shown from a file: its identifier, type and format
// name it in the dialog's label. The file belongs to the caller.
class CDocViewer : public CRovDialog {
public:
    CDocViewer(const QString& className, int docId, int typeId, int formatId, QString path,
               const CRovDictionaries* dicts, QWidget* parent);

protected:
    // The label of the message number for this document.
    QString Label(uint32_t messageId) const;
    const QString& Path() const { return m_path; }

private:
    int m_docId, m_typeId, m_formatId;
    QString m_path;
    const CRovDictionaries* m_dicts;
};

class CDocJpg : public CDocViewer {
    Q_OBJECT
public:
    TARNEL_VERSION(CDocJpg, 1, 0)
    CDocJpg(int docId, int typeId, int formatId, QString path, const CRovDictionaries* dicts,
            QWidget* parent = nullptr);
    ~CDocJpg() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DocJpg> m_ui;
};

class CDocRtf : public CDocViewer {
    Q_OBJECT
public:
    TARNEL_VERSION(CDocRtf, 1, 0)
    CDocRtf(int docId, int typeId, int formatId, QString path, const CRovDictionaries* dicts,
            QWidget* parent = nullptr);
    ~CDocRtf() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    std::unique_ptr<Ui::DocRtf> m_ui;
};

class CEditInfo : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CEditInfo, 1, 0)
    // 8-bit content in the system's code page.
    CEditInfo(QString title, QString label, QByteArray content, QWidget* parent = nullptr);
    CEditInfo(QString title, QString label, QString content, QWidget* parent = nullptr);
    ~CEditInfo() override;

    // The text as it stands now (the user may have edited it), as Unicode text.
    void OnCopy();

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    std::unique_ptr<Ui::EditInfo> m_ui;
    QString m_title, m_label;
    std::optional<QByteArray> m_ansi;
    QString m_wide;
};

}  // namespace shell
