// The history commands of the lists ("Zmiany statusu" and the revocation,
// distribution and publication histories): each opens the history dialog of
// one object kind for the selected object.
#pragma once

#include <span>

class CRovDoc;
class QWidget;

namespace lists {

struct HistoryCommand {
    int command;
    int dialogKind; // the history dialog's object kind, 0 to 23
};

std::span<const HistoryCommand> HistoryCommands();
// The dialog kind of a history command; -1 for any other command.
int HistoryDialogKind(int command);

// Runs the history dialog of the kind for the object modally (statusId 0:
// the status is not known).
void RunHistoryDialog(int dialogKind, int objectId, int statusId, CRovDoc& doc, QWidget* parent);

} // namespace lists
