/*
 * Reads the header at the start of a log: eleven items with the kinds 0x01 to 0x0B, in that fixed
 * order. Later items rest on earlier ones: the certificate in 0x0A gives the key that opens the
 * signature in 0x0B, which is compared with a digest of the items before it.
 */
#include "log_viewer_core/header.h"

#include "log_viewer_core/text.h"
#include "log_viewer_core/messages.h"

#include "kyp/errors.h"
#include "kyp/formats.h"

namespace sevrin {

namespace {

constexpr uint32_t kMsgNoMemory = IDS_LV_NO_MEMORY;
constexpr uint32_t kMsgNoPreviousSignature = IDS_LV_NO_PREVIOUS_SIGNATURE;
constexpr uint32_t kMsgNoCertificate = IDS_LV_NO_HEADER_CERT;
constexpr uint32_t kMsgBadCertificate = IDS_LV_CERT_UNREADABLE;
constexpr uint32_t kMsgNoPublicKey = IDS_LV_NO_PUBLIC_KEY;

} // namespace

TnLogHeader::~TnLogHeader()
{
    rsa_free(&key);
    x509cert_free(&certificate);
}

// Returns the header's length in bytes, or -1 when it cannot be read. A signature that opens but
// does not match is no error: it only sets the state to failed.
int TnLogHeader::Read(CTnFileEx& file, TnDigest* running)
{
    rsa_free(&key);
    x509cert_free(&certificate);
    uint32_t signed_length = 0;
    for (uint8_t kind = 0x01; kind <= 0x0B; ++kind) {
        if (kind == 0x0B)
            signed_length = file.GetBufferedLength();
        if (file.ReadItem(ItemTag(kind)) != 0)
            return -1;
        const uint8_t* value = file.GetValue();
        const uint32_t length = file.GetValueLength();
        switch (kind) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x06: {
            if (length < 4)
                return -1;
            const int32_t n = file.GetValueInt();
            (kind == 0x01 ? number_one : kind == 0x02 ? vspace : kind == 0x03 ? number_three : register_number) = n;
            break;
        }
        case 0x04: name = Utf8Text(value, length); break;
        case 0x05: description = Utf8Text(value, length); break;
        case 0x07: break;
        case 0x08:
            // Only register number 1 may lack a previous signature; item 0x06 has set the number
            // by now.
            if (length == 0 && register_number != 1)
                return Fail(kMsgNoPreviousSignature);
            previous_signature.assign(value, value + length);
            break;
        case 0x09: created = AnsiText(value, length); break;
        case 0x0A:
            if (length == 0)
                return Fail(kMsgNoCertificate);
            if (x509cert_new_mem(&certificate, KYP_FORMAT_DER, value, length) != KYP_OK)
                return Fail(kMsgBadCertificate);
            if (rsa_new(&key) != KYP_OK)
                return Fail(kMsgNoMemory);
            if (x509cert_get_rsa_pubkey(certificate, key) != KYP_OK)
                return Fail(kMsgNoPublicKey);
            break;
        case 0x0B: {
            TnDigest block, computed;
            if (block.FromSignature(value, length, key) != 0)
                return -1;
            if (computed.Compute(file.GetBufferAt(0), signed_length, block.algorithm()) != 0)
                return -1;
            state = computed == block ? kStatePassed : kStateFailed;
            digest_alg = block.algorithm();
            break;
        }
        }
    }
    const uint32_t total = file.GetBufferedLength();
    // The running digest uses the signature's algorithm and starts with the whole header,
    // signature item included.
    if (running && (running->Init(digest_alg) != 0 || running->Update(file.GetBufferAt(0), total) != 0))
        return -1;
    return static_cast<int>(total);
}

} // namespace sevrin
