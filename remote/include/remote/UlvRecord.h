// Server-object records: one object of the server loaded by its identifier
// through its "ByID" remote function, one field per output in output order.
//
// A record reaches the server through the session document, which hands out
// the three handles at every call (and reconnects a dropped link first), or
// through three handles kept as they were given.
#pragma once

#include "core/DynBuff.h"
#include "remote/CliAttrValueBase.h"
#include "remote/BrixTags.h"
#include "remote/BrixTraits.h"
#include "remote/BrixTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

struct BrixHandles {
    brixapi_t* connection = nullptr;
    uint32_t userContext = 0;
    uint32_t sessionContext = 0;
};

// What the records need of the session document.
class IBrixDocument {
public:
    virtual ~IBrixDocument() = default;
    // The connection object; a dropped link is connected again first.
    virtual brixapi_t* GetConnection() = 0;
    virtual uint32_t GetUserContext() = 0;
    virtual uint32_t GetSessionContext() = 0;
    // All three for one call, taken together: the connection is asked for
    // first, since it may reconnect and so renew the contexts. A document
    // used from several threads reconnects at most once under its lock.
    virtual BrixHandles GetHandles()
    {
        BrixHandles h;
        h.connection = GetConnection();
        h.userContext = GetUserContext();
        h.sessionContext = GetSessionContext();
        return h;
    }
    // Whether the logged-in operator holds the privilege.
    virtual bool HasPrivilege(int privilege) = 0;
    // The subscriber profile of the identifier from the session's cache;
    // null when it cannot be had.
    virtual std::shared_ptr<const remote::ISubscriberProfile> GetSubscriberProfile(int /*profileId*/) { return nullptr; }
};

// Where a record takes its handles from.
class BrixSource {
public:
    BrixSource(IBrixDocument& document) : m_document(&document) {}
    BrixSource(brixapi_t* connection, uint32_t userContext, uint32_t sessionContext)
        : m_kept{connection, userContext, sessionContext}
    {
    }

    BrixHandles Get() const { return m_document ? m_document->GetHandles() : m_kept; }
    IBrixDocument* GetDocument() const { return m_document; }

private:
    IBrixDocument* m_document = nullptr;
    BrixHandles m_kept;
};

namespace remote {

// A bytes output: the buffer and the length that comes with it. The buffer's
// size is set from the length after a successful load.
struct UlvBytes {
    CDynBuff buffer;
    int length = 0;
};

template <class Tag>
struct UlvField;
template <> struct UlvField<tag::I32> { using type = int32_t; };
template <> struct UlvField<tag::I64> { using type = int64_t; };
template <> struct UlvField<tag::U8> { using type = uint8_t; };
template <> struct UlvField<tag::U16> { using type = uint16_t; };
template <> struct UlvField<tag::WStr> { using type = CDynBuff; };
template <> struct UlvField<tag::Str> { using type = CDynBuff; };
template <> struct UlvField<tag::Bin> { using type = UlvBytes; };

template <class List>
struct UlvFieldsOf;
template <class... Tags>
struct UlvFieldsOf<tag::List<Tags...>> {
    using type = std::tuple<typename UlvField<Tags>::type...>;
};
// The fields that receive the outputs of a remote function.
template <class F>
using UlvFields = typename UlvFieldsOf<typename F::Out>::type;

namespace detail {

template <class Tag, class Field>
auto OutArg(Field& f)
{
    if constexpr (std::is_same_v<Tag, tag::WStr>)
        return std::tuple<char16_t**>(reinterpret_cast<char16_t**>(f.GetDataRef()));
    else if constexpr (std::is_same_v<Tag, tag::Str>)
        return std::tuple<char**>(reinterpret_cast<char**>(f.GetDataRef()));
    else if constexpr (std::is_same_v<Tag, tag::Bin>)
        return std::tuple<void**, int*>(f.buffer.GetDataRef(), &f.length);
    else
        return std::tuple<Field*>(&f);
}

template <class... Tags, class Tuple, std::size_t... I>
auto OutArgs(tag::List<Tags...>, Tuple& fields, std::index_sequence<I...>)
{
    return std::tuple_cat(OutArg<Tags>(std::get<I>(fields))...);
}

template <class Field>
void Release(Field& f)
{
    if constexpr (std::is_same_v<Field, CDynBuff>)
        f.Free();
    else if constexpr (std::is_same_v<Field, UlvBytes>) {
        f.buffer.Free();
        f.length = 0;
    }
}

template <class Field>
void SetLength(Field& f)
{
    if constexpr (std::is_same_v<Field, UlvBytes>)
        f.buffer.SetSizeIfUnset(f.length);
}

} // namespace detail

// The addresses through which the wrapper of F fills the fields.
template <class F>
auto OutputArgs(UlvFields<F>& fields)
{
    return detail::OutArgs(typename F::Out{}, fields, std::make_index_sequence<std::tuple_size_v<UlvFields<F>>>{});
}

// Runs the wrapper of F with the handles and the rest of its arguments.
template <class F, class Args>
int CallWith(const BrixHandles& h, Args&& args)
{
    return std::apply(F::Call, std::tuple_cat(std::make_tuple(h.connection, h.userContext, h.sessionContext),
                                              std::forward<Args>(args)));
}

// Frees the buffers of the fields (before they receive new outputs).
template <class Tuple>
void ReleaseFields(Tuple& fields)
{
    std::apply([](auto&... f) { (detail::Release(f), ...); }, fields);
}

// Sets the size of every bytes buffer from its length output.
template <class Tuple>
void SetBytesLengths(Tuple& fields)
{
    std::apply([](auto&... f) { (detail::SetLength(f), ...); }, fields);
}

// The name of an output as a template argument: Out<"profileId">().
template <std::size_t N>
struct OutName {
    char text[N]{};
    consteval OutName(const char (&name)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// Output number (from 1) of the output of F with that name; 0 when F has none.
template <class F, OutName Name>
inline constexpr std::size_t kOutputNumber = [] {
    for (std::size_t i = 0; i < F::kOutNames.size(); ++i)
        if (F::kOutNames[i] == Name.View())
            return i + 1;
    return std::size_t{0};
}();

template <class F, OutName Name>
concept HasOutput = kOutputNumber<F, Name> != 0;

// The common part of the records: the handles, the identifier (-1 until the
// first load), the load result (123 before it) and the fields of F's outputs.
template <class F>
class CUlvRecord {
public:
    static constexpr int kNotLoaded = 123;

    virtual ~CUlvRecord() = default;
    CUlvRecord(const CUlvRecord&) = delete;
    CUlvRecord& operator=(const CUlvRecord&) = delete;

    int GetResult() const { return m_result; }
    int GetLastResult() const { return m_result; }
    int GetId() const { return m_id; }

    // One remote call for the identifier; the result tells what happened.
    void Load(int id)
    {
        m_id = id;
        ReleaseFields(m_fields);
        m_result = CallWith<F>(m_source.Get(), std::tuple_cat(std::make_tuple(id), OutputArgs<F>(m_fields)));
        if (m_result == 0)
            SetBytesLengths(m_fields);
    }

protected:
    explicit CUlvRecord(BrixSource source) : m_source(source) {}

    // The field of the output with that name in the catalogue; a name the
    // function does not have does not compile.
    template <OutName Name>
    auto& Out()
    {
        return Field<Number<Name>()>();
    }
    template <OutName Name>
    const auto& Out() const
    {
        return Field<Number<Name>()>();
    }
    template <OutName Name>
    const char16_t* Text() const
    {
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(Out<Name>())>, CDynBuff>,
                      "the output is not a text");
        return Out<Name>().GetString();
    }
    // Text output k of Count texts in a row from the named one, k counted
    // from 0; null for another k.
    template <OutName First, std::size_t Count>
    const char16_t* TextAt(int k) const
    {
        if (k < 0 || k >= static_cast<int>(Count))
            return nullptr;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            const char16_t* texts[] = {Field<Number<First>() + I>().GetString()...};
            return texts[k];
        }(std::make_index_sequence<Count>{});
    }
    // The buffer of bytes output k the same way.
    template <OutName First, std::size_t Count>
    const CDynBuff* BytesAt(int k) const
    {
        if (k < 0 || k >= static_cast<int>(Count))
            return nullptr;
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            const CDynBuff* buffers[] = {&Field<Number<First>() + I>().buffer...};
            return buffers[k];
        }(std::make_index_sequence<Count>{});
    }

    BrixSource m_source;
    int m_id = -1;
    int m_result = kNotLoaded;
    UlvFields<F> m_fields{};

private:
    template <OutName Name>
    static constexpr std::size_t Number()
    {
        static_assert(HasOutput<F, Name>, "the remote function has no output of this name");
        return kOutputNumber<F, Name>;
    }
    template <std::size_t N>
    auto& Field()
    {
        static_assert(N >= 1 && N <= std::tuple_size_v<UlvFields<F>>, "past the last output");
        return std::get<N - 1>(m_fields);
    }
    template <std::size_t N>
    const auto& Field() const
    {
        static_assert(N >= 1 && N <= std::tuple_size_v<UlvFields<F>>, "past the last output");
        return std::get<N - 1>(m_fields);
    }
};

} // namespace remote
