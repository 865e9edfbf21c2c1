// The document, label and PIN-envelope printer pages: one design over
// four texts each (printer name, working folder, file-name pattern, print
// command). The printers are the system's print queues; of a printer only
// its name is kept.
#pragma once

#include "options/OptionsSheet.h"

#include <array>
#include <memory>

namespace Ui {
class OptPrinter;
}  // namespace Ui

namespace options {

class COptPrinterPage : public COptPage {
    Q_OBJECT
public:
    using Getter = const QString& (CRovOption::*)() const;
    using Setter = void (CRovOption::*)(const QString&);

    // What sets one printer page apart from the others.
    struct Kind {
        const char* className;
        QString title;
        QString printerCaption;
        QString subkey;
        uint32_t folderTitle, fileTagsTitle, printTagsTitle;
        // Control identifiers: printer list, its properties button, status,
        // driver, port, location, comment, folder edit, browse, open, file-name
        // edit, its tags button, command edit, its tags button.
        std::array<int, 14> ids;
        Getter name, folder, file, command;
        Setter setName, setFolder, setFile, setCommand;
    };

    COptPrinterPage(Kind kind, const CRovOption& options);
    ~COptPrinterPage() override;

    bool IsBlueLabel(int id) override;

protected:
    void Prepare() override;
    void ShowValues(const CRovOption& data) override;
    bool TakeValues(CRovOption& data) override;
    void WriteValues(COptionWriter& writer, const CRovOption& data) const override;
    void CopyValues(const CRovOption& from, CRovOption& to, Use use) const override;

private:
    void ShowPrinterInfo();
    void OnPrinterProperties();
    void OnBrowseFolder();
    void OnFileNameTags();
    void OnPrintProgTags();

    Kind m_kind;
    std::unique_ptr<Ui::OptPrinter> m_ui;
};

class COptPrnDoc : public COptPrinterPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptPrnDoc, 1, 0)
    explicit COptPrnDoc(const CRovOption& options);
};

class COptPrnLabel : public COptPrinterPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptPrnLabel, 1, 0)
    explicit COptPrnLabel(const CRovOption& options);
};

class COptPrnPin : public COptPrinterPage {
    Q_OBJECT
public:
    TARNEL_VERSION(COptPrnPin, 1, 0)
    explicit COptPrnPin(const CRovOption& options);
};

}  // namespace options
