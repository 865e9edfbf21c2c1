// Where a list view gets its columns and pages: the header and list
// functions of the list kind, called with the query of the view.
#pragma once

#include "lists/ListKinds.h"

#include <QString>

#include <cstdint>

class IBrixDocument;

namespace lists {

// The inputs of one page fetch.
struct ListQuery {
    int findType = 1;        // 1 simple criteria, 2 criteria XML
    int vspaceId = 0;
    int clientProfileId = -1;
    int choice = 0;          // search kind: 0 all, 1 by date, 2 by key and value
    int64_t from = 0;        // seconds since 1970, 0: no date
    int64_t to = 0;
    int key = -1;            // column index searched
    QString value;           // sent as "*" when empty
    QString criteria;        // find type 2
    int start = 0;           // objects before the page
    int count = 0;           // rows asked for
    int sortColumn = 0;
    bool ascending = false;
    QString columns;         // visible column indexes joined by U+001F
};

// A page as the server gave it. The server may give fewer rows than asked
// when the rest would not fit one answer: its rows say how many.
struct ListPage {
    QString text;
    int rows = 0;
    int total = 0;
    int result = 0; // of the failed call: the server's or the protocol library's code (-1: no call made)
    QString function; // the list function called
};

// The result of a call the server had no room to answer now: tried again
// later, it may be answered.
inline constexpr int kServerBusy = 2;

// What the user is told of a page the server refused (result > 0): busy,
// try again; any other, the function and its result.
QString RefusedPageText(const ListPage& page);

class IListSource {
public:
    virtual ~IListSource() = default;
    // The header text of the kind (the profile for the per-profile kinds).
    virtual bool LoadHeader(int clientProfileId, QString& header) = 0;
    // False when the kind has no function for the find type or the call failed.
    virtual bool FetchPage(const ListQuery& query, bool paged, ListPage& page) = 0;
};

// The page the query asks for, whole: when the server gives fewer rows than
// asked while the list goes on (the rest would not fit its answer), the
// rest is asked from where it stopped, until the rows asked for are in or
// the list ends. A part refused fails the page, with its result.
bool FetchWholePage(IListSource& source, const ListQuery& query, bool paged, ListPage& page);

// The kind's remote functions over a session's connection.
class CRemoteListSource : public IListSource {
public:
    CRemoteListSource(IBrixDocument& doc, const ListKindInfo& kind) : m_doc(doc), m_kind(kind) {}
    bool LoadHeader(int clientProfileId, QString& header) override;
    bool FetchPage(const ListQuery& query, bool paged, ListPage& page) override;

private:
    IBrixDocument& m_doc;
    const ListKindInfo& m_kind;
};

} // namespace lists
