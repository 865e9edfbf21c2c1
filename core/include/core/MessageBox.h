// Message boxes. The windows install the implementation that shows them; a
// test installs one that answers in advance. The default shows nothing and
// gives the answer that lets nothing proceed: OK for a box with only OK,
// otherwise No, Cancel or Abort.
#pragma once

#include "core/Seam.h"

#include <QString>

#include <cstdint>

// Box kinds, icons and answers, with the values of the Windows API.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;  // the second button is the default
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows the text with the buttons and icon of the type and returns the
    // answer (IDOK ...). Called on any thread; an implementation that shows
    // windows hands the call to the interface thread and waits.
    virtual int Show(const QString& text, uint32_t type) = 0;
};

template <>
IMessageBox& Seam<IMessageBox>::Default();

int AfxMessageBox(const QString& text, uint32_t type = MB_OK);
// The text of a string-table number.
int AfxMessageBox(uint32_t stringId, uint32_t type = MB_OK);
