// Whole-file reading.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Reads the whole file into a new block of size + 1 bytes ending with a NUL
// (released with ua_rel_free) and stores it and the number of bytes read;
// the out values are cleared first. UA_ERR_PARAM for a null argument,
// UA_ERR_FILE_READ when the file cannot be opened (also anything but a
// regular file, and a file over the input bound, of which nothing is read)
// or is read short (the bytes read are still handed out), UA_ERR_MEMORY when
// memory runs out.
int ua_file_read(const char* path, char** data, long* len);

#ifdef __cplusplus
}
#endif
