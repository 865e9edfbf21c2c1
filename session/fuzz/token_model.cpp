// The token model's data on arbitrary bytes, as the XML description or the
// configuration block: a parse refuses it or gives slots and code rules,
// never a crash.
#include "session/TokenModel.h"

#include <map>

namespace {

// No server: the model's own fields stay empty.
class NoServer : public IBrixDocument {
public:
    brixapi_t* GetConnection() override { return nullptr; }
    uint32_t GetUserContext() override { return 0; }
    uint32_t GetSessionContext() override { return 0; }
    bool HasPrivilege(int) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NoServer server;
    CTokenModel model(server);
    if (model.ParseModelData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        std::map<int, int> slotMap;
        model.GetSlots(slotMap);
        for (const auto& codes : {model.GetPinCodes(), model.GetSoPinCodes()})
            for (CCode_DATA c : codes)
                c.Validate();
    }
    return 0;
}
