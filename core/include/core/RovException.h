// The program's exceptions and the helpers that raise them.
//
// Exceptions are thrown and caught by value (catch by reference): each throw
// makes a fresh object, so threads never see each other's names and codes.
// The helpers hand the exception to the exception hook (ExceptionHook.h),
// which reports it; some then throw, others return to their caller, which
// ends its operation:
//   ThrowGUIException       throws; shows nothing (the caller has shown its own message)
//   ThrowAPIException       hook, then throws RovAPIException with the function and code
//   ThrowSecurityException  hook, returns
//   ThrowPKCS11Exception    hook, returns
//   ThrowMemoryException    hook, returns
#pragma once

#include "resources/string_ids.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <utility>

class CException : public std::exception {
public:
    // The text a report shows.
    virtual QString GetErrorMessage() const = 0;
};

// An exception whose text is a string-table entry.
class CSimpleException : public CException {
public:
    explicit CSimpleException(uint32_t messageId = 0) : m_messageId(messageId) {}
    uint32_t GetMessageId() const { return m_messageId; }
    QString GetErrorMessage() const override;
    const char* what() const noexcept override { return "CSimpleException"; }

private:
    uint32_t m_messageId;
};

// Out of memory; reported with string 15003.
class CMemoryException : public CSimpleException {
public:
    QString GetErrorMessage() const override;
    const char* what() const noexcept override { return "CMemoryException"; }
};

#define TARNEL_ROV_EXCEPTION(Name, messageId)                                       \
    class Name : public CSimpleException {                                          \
    public:                                                                         \
        static constexpr uint32_t kMessageId = messageId;                           \
        explicit Name(uint32_t id = kMessageId) : CSimpleException(id) {}           \
        const char* what() const noexcept override { return #Name; }                \
    };

TARNEL_ROV_EXCEPTION(RovCryptoException, IDS_CRYPTO_EXCEPTION)
TARNEL_ROV_EXCEPTION(RovGUIException, IDS_GUI_EXCEPTION)
TARNEL_ROV_EXCEPTION(RovSecurityException, IDS_SECURITY_EXCEPTION)
TARNEL_ROV_EXCEPTION(RovPKCS11Exception, IDS_PKCS11_EXCEPTION)

#undef TARNEL_ROV_EXCEPTION

// A failed call into a library: the function's name and its result code.
class RovAPIException : public CSimpleException {
public:
    static constexpr uint32_t kMessageId = IDS_API_EXCEPTION;
    explicit RovAPIException(QString function = QString(), int32_t code = 0)
        : CSimpleException(kMessageId), m_function(std::move(function)), m_code(code)
    {
    }
    const QString& GetFunctionName() const { return m_function; }
    int32_t GetResultCode() const { return m_code; }
    const char* what() const noexcept override { return "RovAPIException"; }

private:
    QString m_function;
    int32_t m_code;
};

[[noreturn]] void ThrowGUIException();
// The function name is 8-bit text.
[[noreturn]] void ThrowAPIException(const char* function, int32_t code);
void ThrowSecurityException();
void ThrowPKCS11Exception();
void ThrowMemoryException();
