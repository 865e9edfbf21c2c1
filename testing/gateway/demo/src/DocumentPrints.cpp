// The print counter of a stored document.
#include "Handlers.h"

#include "remote/BrixCatalogue.h"

#include <cstdlib>

namespace gateway_demo {

// Registers the handler of IncDocCounter, which checks the caller's reach, then adds one to the
// printCount kept in the document's DocContent load, and answers with a status alone.
void InstallDocumentPrints(Context& ctx)
{
    // One more print of a document the operator may change and reaches.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("IncDocCounter"))
        ctx.OnChange(*f, "Doc", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(Input(*f, call, "docId")->Number());
            if (const uint32_t reach = ctx.Reach(*who, "Doc", id); reach != 0)
                return gateway::Reply{reach, {}};
            bool stored = false;
            ctx.store.Batch([&] {
                auto fields = ctx.store.Load("DocContent", id);
                if (!fields)
                    return;
                // CreateDoc stores no printCount, so on the first print operator[] adds an empty
                // string, atoi reads it as 0 and "1" is stored; "4" would become "5".
                const int count = std::atoi((*fields)["printCount"].c_str());
                (*fields)["printCount"] = std::to_string(count + 1);
                ctx.store.SetLoad("DocContent", id, *fields);
                stored = true;
            });
            // The flag stays false when the id has no DocContent load, and nothing is written
            // then.
            return gateway::Reply{stored ? 0u : kInvalidValue, {}};
        });
}

} // namespace gateway_demo
