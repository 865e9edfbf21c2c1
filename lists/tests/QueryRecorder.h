// A list source that keeps every query it passes on to the real one.
#pragma once

#include "lists/ListSource.h"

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

}  // namespace listtest
