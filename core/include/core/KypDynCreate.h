// Owning wrappers of the objects of the libraries kyp, dask, pexo and morva.
//
// Every wrapper is an instance of KypDynCreateTemplate, whose first argument
// indexes the object-type table: the kind's type name and the library
// functions that create and free an object of it. A wrapper is empty after
// construction, holds an object after Create (or after a library call that
// created into GetHandleRef) and frees it when released or destroyed.
//
// Ownership: a wrapper whose object was put into another library object
// that now frees it runs Detach and forgets the object, unless its
// keep-on-hand-over flag is set (the object is then shared: the owner of the
// receiving object unlinks it before freeing). A wrapper marked not owned
// never frees its object.
//
// The wrapper operations that call a library function show their status
// text, keep the result as the last result and turn a failure into
// RovAPIException carrying the function's name and code (ThrowAPIException);
// 9474 from a creating call is first reported as out of memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One kind of library object. Both functions take the address of a handle:
// the creation function stores a new object there, the release function
// frees the object and empties the handle. Either may be absent (null).
struct KypObjectType {
    const char* name;
    int (*create)(void** handle);
    void (*release)(void** handle);
};

// Positions in the object-type table.
enum KypObjectIndex : int {
    kKypP10req = 0,
    kKypCvreq = 1,
    kKypExtension = 2,
    kKypExtensions = 3,
    kKypGnames = 4,
    kKypDaskReq = 5,
    kKypPkcs11 = 6,
    kKypP7signed = 7,
    kKypP7env = 8,
    kKypDistname = 9,
    kKypSubdir = 10,
    kKypRolename = 11,
    kKypClearance = 12,
    kKypAsn1Time = 13,
    kKypPersonalsec = 14,
    kKypSecategory = 15,
    kKypAsn1Oid = 16,
    kKypAsn1Str = 17,
    kKypAttribs = 18,
    kKypQcstmt = 19,
    kKypQcstmts = 20,
    kKypP12pfx = 21,
    kKypDaskRes = 22,
    kKypDaskCertid = 23,
    kKypEcc = 24,
    kKypDsa = 25,
    kKypRsa = 26,
    kKypPkey = 27,
    kKypAsn1Int = 28,
    kKypP7cinfo = 29,
    kKypX509cert = 30,
    kKypX509crl = 31,
    kKypCvcert = 32,
    kKypClasslist = 33,
    kKypAttrib = 34,
    kKypBuffer = 35,
    kKypUaXpath = 36,
    kKypUaBuffer = 37,
    kKypObjectTypeCount = 38,
};

// The process's table; constant data, complete before any wrapper exists.
const std::array<KypObjectType, kKypObjectTypeCount>& KypObjectTypes();

// Where a wrapper finds its entry. The wrappers of the program read the
// process's table; a test may give a table of its own.
struct KypObjectTypeTable {
    static const KypObjectType& At(int index) { return KypObjectTypes()[static_cast<size_t>(index)]; }
};

// Actions told to Hook before the template acts.
enum KypHookAction : int { kKypHookCreate = 0, kKypHookRelease = 1, kKypHookDetach = 2 };

class IKypDynCreateTemplate {
public:
    virtual void Create() = 0;
    virtual void Release() = 0;
    virtual void Hook(int action) = 0;
    virtual ~IKypDynCreateTemplate() = default;
};

namespace kypwrap {

// Shows the string-table text of the number in the status bar (0: nothing).
void ShowStatus(uint32_t textId);
// Keeps the result in last; for a creating call 9474 is first reported as out
// of memory; any result other than 0 raises RovAPIException naming the
// function. Returns the result (0).
int Check(int32_t& last, const char* function, int result, bool creating = false);

} // namespace kypwrap

template <int Index, class T, class Table = KypObjectTypeTable>
class KypDynCreateTemplate : public IKypDynCreateTemplate {
    static_assert(Index >= 0 && Index < kKypObjectTypeCount);

public:
    using ObjectType = T;
    static constexpr int kIndex = Index;

    KypDynCreateTemplate()
    {
        const KypObjectType& entry = Table::At(Index);
        m_create = entry.create;
        m_release = entry.release;
        m_typeName = entry.name;
    }
    // The template's own release with the template's own (empty) Hook: a
    // derived class is already gone here.
    ~KypDynCreateTemplate() override { KypDynCreateTemplate::Release(); }
    KypDynCreateTemplate(const KypDynCreateTemplate&) = delete;
    KypDynCreateTemplate& operator=(const KypDynCreateTemplate&) = delete;

    // Creates into the handle with the table's creation function; its result
    // is not examined (the handle then stays empty).
    void Create() override
    {
        Hook(kKypHookCreate);
        if (m_create)
            m_create(HandleAddress());
    }
    void Release() override
    {
        if (m_notOwned)
            return;
        Hook(kKypHookRelease);
        if (m_release)
            m_release(HandleAddress());
        m_handle = nullptr;
    }
    void Hook(int) override {}

    // The object now belongs to another library object.
    void Detach()
    {
        if (m_keep)
            return;
        Hook(kKypHookDetach);
        m_handle = nullptr;
    }

    void SetNotOwned(bool notOwned) { m_notOwned = notOwned ? 1 : 0; }
    bool IsNotOwned() const { return m_notOwned != 0; }
    void SetKeep(bool keep) { m_keep = keep ? 1 : 0; }
    bool IsKept() const { return m_keep != 0; }

    T* GetHandle() const { return m_handle; }
    T** GetHandleRef() { return &m_handle; }
    bool IsSet() const { return m_handle != nullptr; }
    const char* GetTypeName() const { return m_typeName; }
    int32_t GetLastResult() const { return m_lastResult; }
    void SetLastResult(int32_t result) { m_lastResult = result; }

protected:
    void** HandleAddress() { return reinterpret_cast<void**>(&m_handle); }
    bool HasCreateFunction() const { return m_create != nullptr; }
    int Check(const char* function, int result, bool creating = false)
    {
        return kypwrap::Check(m_lastResult, function, result, creating);
    }
    // One wrapper operation: status text, the call, its result checked.
    template <class Call>
    int Run(uint32_t statusId, const char* function, Call&& call, bool creating = false)
    {
        kypwrap::ShowStatus(statusId);
        return Check(function, call(), creating);
    }

    // Takes an object that the source holds into this wrapper, in place of a
    // held one: get (source handle, this handle's address) gives the
    // library's result, unlink then clears the source's link to the object.
    // A result equal to quiet is kept without raising (0: none is).
    template <class Source, class Get>
    int TakeFrom(Source& source, uint32_t statusId, const char* function, Get&& get, void (Source::*unlink)(),
                 int quiet = 0)
    {
        Release();
        kypwrap::ShowStatus(statusId);
        const int result = get(source.GetHandle(), GetHandleRef());
        if (quiet != 0 && result == quiet) {
            m_lastResult = result;
            return result;
        }
        Check(function, result);
        (source.*unlink)();
        return result;
    }

private:
    int (*m_create)(void**) = nullptr;
    void (*m_release)(void**) = nullptr;
    T* m_handle = nullptr;
    const char* m_typeName = "";
    int32_t m_lastResult = 0;
    uint8_t m_notOwned = 0;
    uint8_t m_keep = 0;
};
