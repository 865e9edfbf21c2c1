// Token and slot texts beyond those of the selected slot's label, serial
// number and description.
#include "pkcs11_internal.h"

using namespace kyp_p11;

namespace {

// Asks the module on each call. A slot without a token gets a code of its own, apart from other
// module errors.
int TokenManufacturer(Core& c, char* out, uint32_t size, uint32_t* len)
{
    CK_TOKEN_INFO info{};
    const CK_RV rv = P11(*c.mod, C_GetTokenInfo, c.slot_id, &info);
    if (rv == CKR_TOKEN_NOT_PRESENT)
        return KYP_ERR_TOKEN_ABSENT;
    if (rv != CKR_OK)
        return TokenError(rv);
    // PKCS#11 pads this field with blanks to a fixed width and does not terminate it, so the size
    // must go along with the pointer.
    return CopyText(FieldText(info.manufacturerID, sizeof info.manufacturerID), out, size, len);
}

// Describes the slot at a position in the list without selecting it: c.slot_id is neither used nor
// changed.
int SlotDescriptionAt(Core& c, int pos, char* out, uint32_t size, uint32_t* len)
{
    // Slot identifiers are chosen by the module and need not match positions, hence the lookup
    // before C_GetSlotInfo.
    CK_SLOT_ID id = 0;
    if (const int rc = SlotIdAt(c, pos, &id); rc != KYP_OK)
        return rc;
    CK_SLOT_INFO info{};
    const CK_RV rv = P11(*c.mod, C_GetSlotInfo, id, &info);
    if (rv != CKR_OK)
        return TokenError(rv);
    return CopyText(FieldText(info.slotDescription, sizeof info.slotDescription), out, size, len);
}

} // namespace

extern "C" int pkcs11_get_token_manufacturer(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len)
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) { return TokenManufacturer(c, out, size, len); });
}

extern "C" int pkcs11_get_slot_info_by_pos(pkcs11_t* ctx, int pos, char* out, uint32_t size, uint32_t* len)
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) { return SlotDescriptionAt(c, pos, out, size, len); });
}
