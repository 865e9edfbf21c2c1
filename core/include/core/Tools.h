// Small tools many parts of the program share: the idle status line, number
// reading, colour conversions, GUID texts, values that become part of a
// path, the account types an operator may create and the certificate file
// of a publication channel.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

class CDynBuff;
typedef struct buffer_st buffer_t;
typedef struct x509cert_st x509cert_t;

// Puts the empty text into the status line; called when an operation ends.
void ShowIdleStatus();

// Stores the text's decimal value (read as list-text identifiers are) and
// returns 0; it never fails.
int ParseInt(QStringView text, int* value);

// Colours: red in the low byte, then green, then blue. A packed HLS value
// has the hue in the low byte (0-255 for 0-360 degrees), the lightness in
// the second and the saturation in the third.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>(c >> 16); }

uint32_t RgbToHls(COLORREF rgb);
COLORREF HlsToRgb(uint32_t hls);
// One component from the two levels and a hue in degrees.
uint8_t HueToRgb(double m1, double m2, double hue);
// Moves lightness and saturation by a percent each (positive towards 255,
// negative towards 0); the hue stays.
COLORREF AdjustColorHls(COLORREF rgb, int lightnessPercent, int saturationPercent);

// A new GUID text (36 characters and its terminator) in kyp memory, which
// the caller releases with kyp_rel_free; the byte count is 74. False, with a
// null text and 0, when no GUID can be made.
bool NewGuidStringW(char16_t** text, uint32_t* byteCount);
// The same into the buffer.
bool NewGuidString(CDynBuff& buffer);
// Replaces every "%T" by one new GUID text; unchanged when none can be made.
void ReplaceGuidTag(QString& text);

// A value made fit to be one part of a file or folder name: separators
// become "_", control characters are dropped, and runs of dots as well as
// dots at either end become "_", so that no value climbs out of its folder
// or joins a neighbour into "..".
QString CleanPathValue(QStringView value);

// Whether an operator of the logged account type may create accounts of the
// type, with or without the restriction of the extended new-account dialog.
bool IsAccountTypeOffered(int32_t loggedAccountType, bool restricted, int32_t accountType);
// The one account type the new-group dialog offers.
inline constexpr int32_t kGroupAccountType = 101;

// The certificate file of a publication channel, read and encoded in DER.
class CertFileData {
public:
    CertFileData() = default;
    CertFileData(const CertFileData&) = delete;
    CertFileData& operator=(const CertFileData&) = delete;
    virtual ~CertFileData() { Release(); }

    // With the use flag clear: loaded, nothing read. Otherwise reads the
    // certificate (DER or PEM) and encodes it; false, holding nothing,
    // when the file cannot be read.
    bool Load(bool use, const QString& path);
    void Release();

    bool IsLoaded() const { return m_loaded; }
    const buffer_t* GetBuffer() const { return m_buffer; }
    const x509cert_t* GetCert() const { return m_cert; }

private:
    bool m_loaded = false;
    buffer_t* m_buffer = nullptr;
    x509cert_t* m_cert = nullptr;
};
