// Pieces the list tests share: a source that keeps every query it passes on,
// a view recording through it, and a clean list settings key.
#pragma once

#include "lists/FormListBase.h"
#include "lists/ListKinds.h"
#include "lists/ListSource.h"

#include "core/Registry.h"
#include "gateway_demo/DemoServer.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace listtest {

// The demo data set with more rows, written to the file name in dir, the
// files the data names linked beside it; its path.
inline std::string DemoDataWith(const std::string& dir, const std::string& name, const std::string& rows)
{
    std::ifstream in(gateway_demo::DefaultDataFile());
    std::stringstream data;
    data << in.rdbuf() << "\n" << rows;
    const std::string path = dir + "/" + name;
    std::ofstream(path) << data.str();
    const std::filesystem::path repo = std::filesystem::path(gateway_demo::DefaultDataFile()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(repo))
        if (entry.path().filename() != std::filesystem::path(gateway_demo::DefaultDataFile()).filename())
            std::filesystem::create_symlink(entry.path(), dir + "/" + entry.path().filename().string());
    return path;
}

// The CA certificates list.
constexpr lists::ListKind kCaCerts = 0x2001;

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

// A menu item as a test compares it: its command (0 for a separator) and state.
struct Item {
    int command;
    bool enabled;
    bool operator==(const Item&) const = default;
};

inline std::vector<Item> Items(const QMenu& menu)
{
    std::vector<Item> items;
    for (const QAction* a : menu.actions())
        items.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->isSeparator() ? false : a->isEnabled()});
    return items;
}

inline QAction* ActionOf(const QMenu& menu, int command)
{
    for (QAction* a : menu.actions())
        if (a->data().toInt() == command)
            return a;
    return nullptr;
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
