// The item dialogs the list editors open (distribution point, QC statement,
// subject directory attribute, RDN values and rules). Each edits its item
// in place and answers true on OK; the item is the caller's copy, so Cancel
// changes nothing. A list editor whose item dialog is not set offers no Add
// or edit.
#pragma once

#include "vocabulary/ProfileRecords.h"
#include "vocabulary/Tables.h"

#include <functional>
#include <vector>

class QWidget;

namespace editors {

struct ItemEditorSet {
    // mode 0: authorityInfoAccess methods, 1: subjectInfoAccess methods.
    std::function<bool(QWidget* parent, vocabulary::CDlgAD_DATA& description, int mode)> accessDescription;
    std::function<bool(QWidget* parent, vocabulary::CDlgDP_DATA& point)> distributionPoint;
    // used: the kinds already in the list, which the dialog does not offer again.
    std::function<bool(QWidget* parent, vocabulary::CDlgQcS_DATA& statement, const vocabulary::PresentKinds& used)>
        qcStatement;
    std::function<bool(QWidget* parent, vocabulary::CDlgSdA_DATA& attribute, const vocabulary::PresentKinds& used)>
        directoryAttribute;
    std::function<bool(QWidget* parent, vocabulary::CDlgRDNBase_DATA& rdn, bool valueRequired)> rdnValue;
    std::function<bool(QWidget* parent, std::vector<vocabulary::CDlgRDNBase_DATA>& rdns, bool valueRequired)>
        rdnValueList;
    std::function<bool(QWidget* parent, std::vector<vocabulary::CDlgRDN_DATA>& rules)> rdnRuleList;
};

// The program's item dialogs; the folder that builds them sets them at start-up.
ItemEditorSet& ItemEditors();

}  // namespace editors
