// The catalogue on the test gateway: every remote function's signature, so
// that a call with the wrong inputs is refused (38) and one nobody handles
// is unknown (37), and handlers that take and give typed values.
#pragma once

#include "gateway/gateway.h"
#include "remote/BrixCatalogue.h"
#include "remote/BrixTags.h"
#include "remote/BrixTraits.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

namespace remote_gateway {

gateway::Signature SignatureOf(const remote::BrixFunction& function);
// The signatures of all catalogue functions.
void ExpectCatalogue(gateway::Gateway& gw);

// The value a handler takes or gives for a wire kind: numbers as numbers,
// texts in UTF-8, bytes and file contents as byte strings, records as their
// nine words.
template <class Tag> struct Value;
template <> struct Value<remote::tag::I32> { using type = int32_t; };
template <> struct Value<remote::tag::I64> { using type = int64_t; };
template <> struct Value<remote::tag::Count> { using type = int64_t; };
template <> struct Value<remote::tag::Flag> { using type = int64_t; };
template <> struct Value<remote::tag::U8> { using type = uint8_t; };
template <> struct Value<remote::tag::U16> { using type = uint16_t; };
template <> struct Value<remote::tag::WStr> { using type = std::string; };
template <> struct Value<remote::tag::Str> { using type = std::string; };
template <> struct Value<remote::tag::Bin> { using type = std::string; };
template <> struct Value<remote::tag::File> { using type = std::string; };
template <> struct Value<remote::tag::Rec> { using type = std::array<int32_t, 9>; };
template <> struct Value<remote::tag::Date> { using type = std::array<int32_t, 9>; };

template <class List> struct ValuesOf;
template <class... Tags>
struct ValuesOf<remote::tag::List<Tags...>> {
    using type = std::tuple<typename Value<Tags>::type...>;
};

// What a typed handler of F returns: the server's result and, with 0, the outputs.
template <class F>
struct Reply {
    uint32_t result = 0;
    typename ValuesOf<typename F::Out>::type outputs{};
};

namespace detail {

template <class Tag>
typename Value<Tag>::type Decode(const gateway::Value& v)
{
    using T = typename Value<Tag>::type;
    if constexpr (std::is_same_v<T, std::string>)
        return v.Text();
    else if constexpr (std::is_same_v<T, std::array<int32_t, 9>>)
        return v.Words();
    else
        return static_cast<T>(v.Number());
}

template <class Tag>
gateway::Value Encode(const typename Value<Tag>::type& v)
{
    using namespace remote::tag;
    if constexpr (std::is_same_v<Tag, I32>)
        return gateway::Value::I32(v);
    else if constexpr (std::is_same_v<Tag, I64> || std::is_same_v<Tag, Count> || std::is_same_v<Tag, Flag>)
        return gateway::Value::I64(v);
    else if constexpr (std::is_same_v<Tag, U8>)
        return gateway::Value::U8(v);
    else if constexpr (std::is_same_v<Tag, U16>)
        return gateway::Value::U16(v);
    else if constexpr (std::is_same_v<Tag, WStr>)
        return gateway::Value::WString(v);
    else if constexpr (std::is_same_v<Tag, Str>)
        return gateway::Value::String(v);
    else if constexpr (std::is_same_v<Tag, Bin>)
        return gateway::Value::Binary(std::string_view(v));
    else if constexpr (std::is_same_v<Tag, File>)
        return gateway::Value::File(v);
    else
        return gateway::Value::Record(v);
}

template <class... Tags, std::size_t... I>
auto DecodeAll(remote::tag::List<Tags...>, const std::vector<gateway::Value>& values, std::index_sequence<I...>)
{
    return std::make_tuple(Decode<Tags>(values[I])...);
}

template <class... Tags, class Tuple, std::size_t... I>
std::vector<gateway::Value> EncodeAll(remote::tag::List<Tags...>, const Tuple& values, std::index_sequence<I...>)
{
    return {Encode<Tags>(std::get<I>(values))...};
}

template <class List> struct Size;
template <class... Tags>
struct Size<remote::tag::List<Tags...>> : std::integral_constant<std::size_t, sizeof...(Tags)> {};

} // namespace detail

// The handler of F: called as handler(call, inputs...) with the inputs
// decoded (the gateway has checked their types), it returns Reply<F>.
template <class F, class Handler>
void On(gateway::Gateway& gw, Handler handler)
{
    const remote::BrixFunction& function = remote::BrixCatalogue()[F::kIndex];
    gw.Expect(SignatureOf(function));
    gw.On(function.remoteName, [handler](const gateway::Call& call) {
        auto inputs = detail::DecodeAll(typename F::In{}, call.inputs,
                                        std::make_index_sequence<detail::Size<typename F::In>::value>{});
        const Reply<F> reply = std::apply([&](auto&... in) { return handler(call, in...); }, inputs);
        gateway::Reply out{.result = reply.result, .outputs = {}};
        if (reply.result == 0)
            out.outputs = detail::EncodeAll(typename F::Out{}, reply.outputs,
                                            std::make_index_sequence<detail::Size<typename F::Out>::value>{});
        return out;
    });
}

} // namespace remote_gateway
