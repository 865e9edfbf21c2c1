// Request and response readers on arbitrary bytes (replies come from the
// network): any input gives an object or an error code, never a crash or
// a leak, and what is read is written again the same way each time.
#include "dask/dask.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

template <class T>
Bytes Write(int (*write)(const T*, buffer_t*), const T* obj)
{
    buffer_t* buf = buffer_new();
    Bytes out;
    if (write(obj, buf) == KYP_OK)
        out.assign(buffer_data(buf), buffer_data(buf) + buffer_size(buf));
    buffer_free(&buf);
    return out;
}

// Written, read back and written again: both writings agree.
template <class T>
void Stable(const T* obj, int (*write)(const T*, buffer_t*), int (*read)(T**, const void*, uint32_t),
            void (*release)(T**))
{
    const Bytes first = Write(write, obj);
    T* again = nullptr;
    if (!first.empty() && read(&again, first.data(), static_cast<uint32_t>(first.size())) == KYP_OK &&
        Write(write, static_cast<const T*>(again)) != first)
        __builtin_trap();
    release(&again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto len = static_cast<uint32_t>(size);
    dask_req_t* req = nullptr;
    if (dask_req_new_mem(&req, data, len) == KYP_OK)
        Stable(static_cast<const dask_req_t*>(req), dask_req_write_buf, dask_req_new_mem, dask_req_free);
    dask_req_free(&req);

    dask_res_t* res = nullptr;
    if (dask_res_new_mem(&res, data, len) == KYP_OK) {
        char text[512];
        dask_res_get_error_descr(res, text, sizeof text, nullptr);
        Stable(static_cast<const dask_res_t*>(res), dask_res_write_buf, dask_res_new_mem, dask_res_free);
    }
    dask_res_free(&res);

    p7cinfo_t* reply = nullptr;
    if (p7cinfo_new_mem(&reply, KYP_FORMAT_DER, data, len) == KYP_OK) {
        dask_res_t* inner = nullptr;
        dask_res_new_mem(&inner, p7cinfo_get_data_str(reply), p7cinfo_get_data_length(reply));
        dask_res_free(&inner);
    }
    p7cinfo_free(&reply);
    return 0;
}
