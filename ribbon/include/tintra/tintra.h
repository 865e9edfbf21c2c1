/* Card-printer ribbon converter: turns a 24-bit card-face bitmap of 1016 by
 * 648 pixels (either orientation) into a ribbon command file.
 *
 * Every export takes the bitmap to read, the command file to write (8-bit
 * paths, UTF-8 file names) and one or two numbers, and returns one of the
 * TINTRA_* results. Calls may run at the same time from several threads.
 * On any result other than TINTRA_OK no command file is left behind. */
#ifndef TINTRA_TINTRA_H
#define TINTRA_TINTRA_H

#if defined(__GNUC__)
#define TINTRA_API __attribute__((visibility("default")))
#else
#define TINTRA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TINTRA_OK = 0,
    TINTRA_BAD_CODE = 2,        /* depth or method code outside 0 to 2 */
    TINTRA_BAD_BITMAP = 3,      /* cannot be opened, wrong size or not 24 bits a pixel */
    TINTRA_EMPTY_BITMAP = 4,    /* plane buffer size came out as 0 */
    TINTRA_NO_MEMORY = 5,       /* a buffer cannot be allocated */
    TINTRA_UNREADABLE = 6,      /* pixels cannot be read (planes field not 1, data cut short);
                                   K_Test: the bitmap cannot be opened */
    TINTRA_NO_OUTPUT = 7        /* the command file cannot be created or written */
};

/* Colour ribbon: yellow, magenta, cyan panels at 5, 6 or 7 bits a dot
 * (depth 0, 1, 2), a black panel when blackPanel is non-zero (otherwise
 * black is printed from the three colours) and the overlay panel. */
TINTRA_API int YMCKO(const char* bitmapPath, const char* outputPath, int depth, int blackPanel);
/* As YMCKO with run-length compressed panels. */
TINTRA_API int YMCKO_C(const char* bitmapPath, const char* outputPath, int depth, int blackPanel);
/* Monochrome ribbon: one black panel from the grey levels by threshold (0),
 * error diffusion (1) or 8 by 8 ordered dither (2). */
TINTRA_API int K(const char* bitmapPath, const char* outputPath, int method);
/* As K with a compressed black panel. */
TINTRA_API int K_C(const char* bitmapPath, const char* outputPath, int method);
/* Monochrome test sequence; the bitmap is only opened, the method only checked. */
TINTRA_API int K_Test(const char* bitmapPath, const char* outputPath, int method);

#ifdef __cplusplus
}
#endif

#endif
