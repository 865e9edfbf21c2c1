// Pieces the list tests share: a source that keeps every query it passes on,
// a view recording through it, and a clean list settings key.
#pragma once

#include "lists/FormListBase.h"
#include "lists/ListKinds.h"
#include "lists/ListSource.h"

#include "core/Registry.h"

#include <memory>
#include <vector>

namespace listtest {

struct Recorder : lists::IListSource {
    Recorder(std::unique_ptr<lists::IListSource> inner, std::vector<lists::ListQuery>& queries)
        : inner(std::move(inner)), queries(queries)
    {
    }
    bool LoadHeader(int profile, QString& header) override { return inner->LoadHeader(profile, header); }
    bool FetchPage(const lists::ListQuery& q, bool paged, lists::ListPage& page) override
    {
        queries.push_back(q);
        return inner->FetchPage(q, paged, page);
    }
    std::unique_ptr<lists::IListSource> inner;
    std::vector<lists::ListQuery>& queries;
};

// A list view over the session's server whose queries land in queries.
inline std::unique_ptr<lists::CFormListBase> RecordingView(CRovDoc& doc, std::vector<lists::ListQuery>& queries)
{
    auto view = std::make_unique<lists::CFormListBase>(&doc, true);
    view->SetSourceFactory([&doc, &queries](const lists::ListKindInfo& kind) {
        return std::make_unique<Recorder>(std::make_unique<lists::CRemoteListSource>(doc, kind), queries);
    });
    return view;
}

// No list settings left from another test.
inline void ClearListSettings()
{
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QString::fromUtf16(lists::kListKeyBase));
    reg.DeleteKey(u"");
}

}  // namespace listtest
