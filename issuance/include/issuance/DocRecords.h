// The server's records of the documents a run prints: a document is stored
// once with its text (which never holds a secret) and every print is
// counted on its record.
#pragma once

#include <QByteArray>

#include <cstdint>

class IBrixDocument;

namespace issuance {

class IRunReport;

// Kinds of the stored documents.
enum DocKind : int { kDocPasswordEnvelope = 1, kDocDocumentation = 2, kDocLabel = 3 };

// What a run window remembers of one document: whether storing it was
// tried, and the record's id (0: none).
struct DocumentRecord {
    bool stored = false;
    int id = 0;
};

// Stores the text as a new document of the subscriber in the virtual space
// and registration authority; 0 and the record's id, or the server's code
// (id 0).
int CreateDocRecord(IBrixDocument& server, int32_t vspace, int32_t ra, int32_t clientId, int kind, int format,
                    int32_t cardId, const QByteArray& text, int& id);

// Counts one print of the document on the server and reports the outcome;
// nothing for document id 0.
void IncrementDocCounter(IBrixDocument& server, int docId, IRunReport* report);

} // namespace issuance
