// The object-type table, the wrapper template's ownership rules (with
// counting objects) and the small holders.
#include "KypTestSupport.h"

#include "core/KypDask.h"
#include "core/KypP7.h"

#include "kyp/mem.h"
#include "morva/ua_buffer.h"

#include <filesystem>
#include <functional>
#include <set>

namespace {

// Objects of a table of their own: counted when made and freed.
struct Counter {
    static inline int live = 0;
    static inline int made = 0;
    static inline int freed = 0;
    static inline int emptyReleases = 0;
    // Address of the most recently made object, which the test still needs when a wrapper has let
    // the object go without freeing it.
    static inline int* last = nullptr;
    static void Reset()
    {
        live = made = freed = emptyReleases = 0;
        last = nullptr;
    }
    static int Create(void** handle)
    {
        *handle = last = new int(42);
        ++live, ++made;
        return 0;
    }
    static void Release(void** handle)
    {
        // The empty call is counted instead of passed over, so a case can tell how often a wrapper
        // reaches the release function with nothing in its handle.
        if (!*handle) {
            ++emptyReleases;
            return;
        }
        delete static_cast<int*>(*handle);
        *handle = nullptr;
        --live, ++freed;
    }
};

struct CountingTable {
    static const KypObjectType& At(int)
    {
        static const KypObjectType entry{"counter", Counter::Create, Counter::Release};
        return entry;
    }
};

// Records the hook calls in order. In the cases below 0 comes with Create, 1 with Release and 2
// with Detach.
class CCounter : public KypDynCreateTemplate<0, int, CountingTable> {
public:
    void Hook(int action) override { hooks.push_back(action); }
    std::vector<int> hooks;
};

} // namespace

TEST(KypWrappers, OwnershipRules)
{
    // Destruction calls the release function too, unless the wrapper does not own its object. So
    // Release on a wrapper that never held anything gives two empty releases, one from the call
    // and one from the destructor; after Create and Release the destructor adds one. With
    // SetNotOwned the object outlives the wrapper (live 1), and with SetKeep a Detach leaves it in
    // place, so the destructor frees it.
    const struct Case {
        const char* name;
        std::function<void(CCounter&)> steps;
        std::vector<int> hooks;  // seen while the wrapper lives
        bool heldAfter;          // the wrapper still holds its object
        int liveAfterDestruction;
        int emptyReleases;       // release function called on an empty handle
    } cases[] = {
        {"never held, released", [](CCounter& w) { w.Release(); }, {1}, false, 0, 2},
        {"created, destroyed", [](CCounter& w) { w.Create(); }, {0}, true, 0, 0},
        {"created, released", [](CCounter& w) { w.Create(); w.Release(); }, {0, 1}, false, 0, 1},
        {"not owned", [](CCounter& w) { w.Create(); w.SetNotOwned(true); w.Release(); }, {0}, true, 1, 0},
        {"detached", [](CCounter& w) { w.Create(); w.Detach(); }, {0, 2}, false, 1, 1},
        {"kept on hand-over", [](CCounter& w) { w.Create(); w.SetKeep(true); w.Detach(); }, {0}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counter::Reset();
        {
            CCounter wrapper;
            EXPECT_STREQ(wrapper.GetTypeName(), "counter");
            EXPECT_FALSE(wrapper.IsSet());
            c.steps(wrapper);
            // Read inside the block, because the recorded hooks die with the wrapper, while the
            // counters checked after it include the destructor's work.
            EXPECT_EQ(wrapper.hooks, c.hooks);
            EXPECT_EQ(wrapper.IsSet(), c.heldAfter);
        }
        EXPECT_EQ(Counter::live, c.liveAfterDestruction);
        EXPECT_EQ(Counter::freed + Counter::live, Counter::made);
        EXPECT_EQ(Counter::emptyReleases, c.emptyReleases);
        // What is left belongs to its new owner (here the test), which frees it once.
        if (Counter::live) {
            void* left = Counter::last;
            Counter::Release(&left);
        }
        EXPECT_EQ(Counter::live, 0);
    }
}

TEST(KypWrappers, TableHoldsEveryKindOnceWithItsFunctions)
{
    const auto& table = KypObjectTypes();
    std::set<std::string> names;
    for (const KypObjectType& e : table)
        names.insert(e.name);
    EXPECT_EQ(names.size(), table.size());
    const std::set<int> noCreation = {kKypSecategory, kKypClasslist, kKypBuffer, kKypUaXpath, kKypUaBuffer};
    for (int i = 0; i < kKypObjectTypeCount; ++i) {
        SCOPED_TRACE(table[i].name);
        // Works in both directions: a listed kind must have no creation function, and an unlisted
        // one must have it.
        EXPECT_EQ(table[i].create == nullptr, noCreation.count(i) == 1);
        EXPECT_EQ(table[i].release == nullptr, i == kKypBuffer);
    }
}

namespace {

// Builds one temporary per class and copies its name into a string while the temporary lives. A
// braced list is evaluated from left to right, so the names come out in the order of the template
// arguments.
template <class... Wrappers>
std::vector<std::string> TypeNames()
{
    return {Wrappers().GetTypeName()...};
}

} // namespace

TEST(KypWrappers, EachClassHasTheNameOfItsEntry)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    // Paired by position with the expected names below, so a new class and its name go at the same
    // place in both lists.
    const std::vector<std::string> names =
        TypeNames<Cp10req, CVCreq, Cextension, Cextensions, Cgnames, Cdask_req, Cpkcs11, Cp7signed, Cp7env, Cdistname,
                  Csubdir, Crolename, Cclearance, Casn1_time, Cpersonalsec, Csecategory, Casn1_oid, Casn1_str, Cattribs,
                  Cqcstmt, Cqcstmts, Cp12pfx, Cdask_res, Cdask_certid, Cecc, Cdsa, Crsa, Cpkey, Casn1_int, Cp7cinfo,
                  Cx509cert, Cx509crl, CVCert, Cclasslist, Cattrib, Cbuffer, CUAxpath, CUAbuffer>();
    const std::vector<std::string> expected = {
        "p10req",   "cvreq",    "extension", "extensions",  "gnames",     "dask_req", "pkcs11",   "p7signed",
        "p7env",    "distname", "subdir",    "rolename",    "clearance",  "asn1_time", "personalsec", "secategory",
        "asn1_oid", "asn1_str", "attribs",   "qcstmt",      "qcstmts",    "p12pfx",   "dask_res", "dask_certid",
        "ecc",      "dsa",      "rsa",       "pkey",        "asn1_int",   "p7cinfo",  "x509cert", "x509crl",
        "cvcert",   "classlist", "attrib",   "buffer",      "ua_xpath",   "ua_buffer"};
    EXPECT_EQ(names, expected);
    // Shares the entry of Cp7cinfo, so the name does not identify the wrapper class.
    EXPECT_STREQ(CWrappedKey().GetTypeName(), "p7cinfo");
}

TEST(KypWrappers, FailingCallRaisesWithTheFunctionAndCode)
{
    RecordingStatus status;
    RecordingHook hook;
    ScopedSeam<IStatusTextSink> statusInstalled(status);
    ScopedSeam<IExceptionHook> hookInstalled(hook);
    Cdask_req request;  // holds no request
    try {
        request.dask_req_set_ca_id(7);
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), QStringLiteral("dask_req_set_ca_id"));
        EXPECT_EQ(e.GetResultCode(), KYP_ERR_INVALID_ARG);
    }
    // The wrapper keeps the code after the throw, so a caller that catches can still ask for it.
    EXPECT_EQ(request.GetLastResult(), KYP_ERR_INVALID_ARG);
    ASSERT_EQ(hook.entries.size(), 1u);
    EXPECT_EQ(status.texts, std::vector<QString>{QStringLiteral("Dodanie do zlecenia ID urzędu")});
}

TEST(KypWrappers, WrappersWithoutTableCreationGetTheirObjectFromTheLibrary)
{
    CUAxpath xml;
    // The table has no creation function for this kind, so Create leaves the handle empty and the
    // library fills it through GetHandleRef.
    xml.Create();
    EXPECT_FALSE(xml.IsSet());
    ASSERT_EQ(ua_xpath_new_mem_fl(xml.GetHandleRef(), "<a><b>1</b></a>", -1, __FILE__, __LINE__), 0);
    int value = 0;
    EXPECT_EQ(ua_xpath_get_int(xml.GetHandle(), "/a/b", 0, &value), 0);
    EXPECT_EQ(value, 1);

    CUAbuffer buffer;
    EXPECT_EQ(buffer.Size(), 0);
    ASSERT_EQ(ua_buffer_new_mem_fl(buffer.GetHandleRef(), "abc", 3, __FILE__, __LINE__), 0);
    EXPECT_EQ(buffer.Size(), 3);
    EXPECT_STREQ(buffer.Data(), "abc");
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(KypWrappers, BufferShowsItsTextOnCreationAndRelease)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    {
        Cbuffer buffer;
        buffer.Create();
        ASSERT_TRUE(buffer.IsSet());
        EXPECT_EQ(buffer_append(buffer.GetHandle(), "xy", 2), KYP_OK);
        // The text "xy" fills positions 0 and 1; position 2 equals the size and gives -1 instead
        // of a character.
        EXPECT_EQ(buffer.CharAt(1), 'y');
        EXPECT_EQ(buffer.CharAt(2), -1);
    }
    const QString text = QStringLiteral("Trwa tworzenie nowego wniosku");
    // One text comes from Create and one from the destructor, so the block has to end before this
    // check.
    EXPECT_EQ(status.texts, (std::vector<QString>{text, text}));

    Scratch scratch;
    Cbuffer file;
    EXPECT_FALSE(file.NewFromFile(QString::fromStdString(scratch("missing"))));
    WriteBytes(scratch("zażółć"), Bytes{1, 2, 3});
    ASSERT_TRUE(file.NewFromFile(QString::fromStdString(scratch("zażółć"))));
    EXPECT_EQ(BytesOf(file), (Bytes{1, 2, 3}));
    file.NewDefault();
    EXPECT_EQ(file.Size(), 0u);
}

TEST(KypHolders, TextsOfTheLibraries)
{
    CKypChar hex;
    const unsigned char bytes[] = {0x01, 0xAB};
    ASSERT_TRUE(hex.FromBinHex(bytes, 2));
    EXPECT_STREQ(hex.Get(), "0x01AB");
    EXPECT_EQ(kyp_rel_size(hex.Get()), 9u);
    // Zero bytes count as failure and also drop the earlier text, as the next check shows.
    EXPECT_FALSE(hex.FromBinHex(bytes, 0));
    EXPECT_TRUE(hex == nullptr);

    CKypChar text;
    text.Attach(kyp_rel_strdup("abc"));
    EXPECT_STREQ(text.CharPtr(1), "bc");
    // Position 5 lies past the end of "abc" and gives an empty text, not a pointer beyond the
    // block.
    EXPECT_STREQ(text.CharPtr(5), "");
    // Zero bytes from a valid source leave an allocated empty text, while a null source leaves no
    // text at all. Both return 0, so the pointer is what tells them apart.
    EXPECT_EQ(text.CopyBytes(bytes, 0), 0u);
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(text.Get()[0], 0);
    EXPECT_EQ(text.CopyBytes(nullptr, 4), 0u);
    EXPECT_TRUE(text == nullptr);
    EXPECT_STREQ(text.CharPtr(0), "");

    CUaChar ua;
    EXPECT_FALSE(ua.HasText());
    ua.Alloc(8);
    // Nothing has been written yet: HasText answers for the allocated block, not for its contents.
    EXPECT_TRUE(ua.HasText());
}

TEST(KypHolders, TemporaryFileGoesWithItsHolder)
{
    Scratch scratch;
    const std::string path = scratch("temp");
    {
        Cunlink never;  // no name: deletes nothing
        Cunlink temp;
        WriteBytes(path, Bytes{1});
        // The holder lends its fixed 260-byte array, and snprintf cuts and terminates within that
        // size.
        std::snprintf(temp.GetName(), Cunlink::GetSize(), "%s", path.c_str());
        EXPECT_EQ(Cunlink::GetSize(), 260u);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        CFilePtr file;
        *file.GetAddress() = std::fopen(scratch("open").c_str(), "w");
        ASSERT_NE(file.Get(), nullptr);
    }
}
