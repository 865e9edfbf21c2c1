// Must not compile: the subscriber load has no output of this name.
#include "remote/UlvRecord.h"

class WrongName : public remote::CUlvRecord<brixfn::GetClientByID> {
public:
    using CUlvRecord::CUlvRecord;
    int GetProfile() const { return Out<"profileID">(); }
};

int Read(const WrongName& record)
{
    return record.GetProfile();
}
